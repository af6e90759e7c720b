(sysconfig
	(iodevice "dvm"
		(type TCP)
		(channel 20)
		(readTerm "\n")
		(fs ",")
		(eol "\n")
		(timeout 5)
		(model "DVM-1")
	)
)
