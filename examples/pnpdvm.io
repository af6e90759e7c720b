(sysconfig
	(iodevice "dvm"
		(type VXIpp)
		(ppFile "qsdvm")
		(ppAddr "dvmlan")
	)
)
