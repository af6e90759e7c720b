#!/usr/bin/env python3
"""Calls the remote user function Square of examples/remotelib.qel through libqapi.

    examples/qapi_square.py LIBQAPI HOST [VALUE]

LIBQAPI is the path of libqapi.so; HOST the host whose service manager qelsm starts the
service ("host:port" when the manager does not listen on the port the services file
names for qelsm). Prints the value and its square as the service computed it.
"""

import ctypes
import os
import sys


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    qapi = ctypes.CDLL(sys.argv[1])
    host = sys.argv[2].encode()
    value = float(sys.argv[3]) if len(sys.argv) == 4 else 1.5
    library = os.path.join(os.path.dirname(os.path.abspath(__file__)), "remotelib.qel").encode()

    handle = ctypes.c_void_p
    qapi.qrpcCreateService.restype = handle
    qapi.qrpcCreateService.argtypes = [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_double, ctypes.c_long]
    qapi.qrpcLoadLibrary.restype = handle
    qapi.qrpcLoadLibrary.argtypes = [handle, ctypes.c_char_p]
    qapi.qrpcFindFunction.restype = handle
    qapi.qrpcFindFunction.argtypes = [handle, ctypes.c_char_p]
    qapi.qrpcCallAndReceive.restype = ctypes.POINTER(handle)
    qapi.qrpcCallAndReceive.argtypes = [handle, ctypes.POINTER(handle)]
    qapi.qrpcUnLoadLibrary.restype = handle
    qapi.qrpcUnLoadLibrary.argtypes = [handle]
    qapi.qrpcDeleteService.restype = handle
    qapi.qrpcDeleteService.argtypes = [handle]
    qapi.qelGetErrorString.restype = ctypes.c_char_p
    qapi.qdcCreateDoubleScalar.restype = handle
    qapi.qdcCreateDoubleScalar.argtypes = [ctypes.c_double]
    qapi.qdcGetDoubleScalarValue.argtypes = [handle, ctypes.POINTER(ctypes.c_double)]
    qapi.qdcFree.argtypes = [handle]
    qapi.qelFree.argtypes = [ctypes.c_void_p]

    def check(result, what):
        if not result:
            sys.exit("%s failed: %s" % (what, qapi.qelGetErrorString().decode()))
        return result

    service = check(qapi.qrpcCreateService(host, None, None, 60.0, 0), "qrpcCreateService")
    lib = check(qapi.qrpcLoadLibrary(service, library), "qrpcLoadLibrary")
    square = check(qapi.qrpcFindFunction(lib, b"Square"), "qrpcFindFunction")
    inputs = (handle * 1)(qapi.qdcCreateDoubleScalar(value))
    outputs = check(qapi.qrpcCallAndReceive(square, inputs), "qrpcCallAndReceive")
    result = ctypes.c_double()
    qapi.qdcGetDoubleScalarValue(outputs[0], ctypes.byref(result))
    print("Square(%r) = %r" % (value, result.value))
    qapi.qdcFree(outputs[0])
    qapi.qelFree(outputs)
    qapi.qdcFree(inputs[0])
    qapi.qrpcUnLoadLibrary(lib)
    qapi.qrpcDeleteService(service)


if __name__ == "__main__":
    main()
