(sysconfig
	(iodevice "dvm"
		(type "Xo-IB")
		(channel 7)
		(subchannel 5)
		(readTerm "\n")
		(fs ",")
		(eol "\n")
		(timeout 5)
		(eoiEnabled 1)
		(model "DVM-1")
	)
)
