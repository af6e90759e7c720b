(sysconfig
	(iodevice "dvm"
		(type Serial)
		(channel 9)
		(readTerm "\n")
		(fs ",")
		(eol "\n")
		(timeout 5)
		(model "DVM-1")
		(baudRate 9600)
	)
)
