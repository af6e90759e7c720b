/* libqapi: calls of user functions in a remote service of the environment, from C.
   A service is started through the service manager qelsm of its host; a library of user
   functions is loaded into it, and its functions are called with data containers.
   Errors are never thrown: a function answers null or an error number, and the error
   stays available through qelGetErrorNumber and qelGetErrorString until the next one.
   A host given as "name:port" reaches a manager on that port instead of the one the
   services file names for "qelsm". */
#ifndef QEL_QAPI_H
#define QEL_QAPI_H

#include "runtime/qdc.h"

#ifdef __cplusplus
extern "C" {
#endif

#define QRPC_SLEEPING_WAIT 1
#define QRPC_SPINNING_WAIT 2
#define QRPC_GROW_BUFFERS 4
#define QRPC_POLL 8
#define QRPC_NEW_SERVICE 16
#define QRPC_MODE_DEBUG 32
#define QRPC_MODE_NORMAL 64

typedef struct QrpcService QrpcService;
typedef struct QrpcLibrary QrpcLibrary;
typedef struct QrpcFunction QrpcFunction;

typedef struct {
    long count;
    char** names;
} QrpcFunctionNames;

typedef struct {
    char* name;
    long numArgs;
    long* argTypes;
    long* argShapes;
    char** argNames;
    long numResults;
    long* resultTypes;
    long* resultShapes;
    char** resultNames;
    char** description; /* ended by a null pointer */
} QrpcFunctionInfo;

QrpcService* qrpcCreateService(const char* host, const char* display, const char* geometry, double timeout,
                               long flags);
QrpcService* qrpcDeleteService(QrpcService* service);
QrpcLibrary* qrpcLoadLibrary(QrpcService* service, const char* path);
QrpcLibrary* qrpcUnLoadLibrary(QrpcLibrary* library);
QrpcLibrary* qrpcSetExecutionMode(QrpcLibrary* library, long mode);
QrpcFunction* qrpcFindFunction(QrpcLibrary* library, const char* name);
char** qrpcGetFunctionNames(QrpcLibrary* library, long* count);
char** qrpcFreeFunctionNames(QrpcLibrary* library, char** names);
QrpcFunctionNames* qrpcGetFunctionNamesEx(QrpcLibrary* library);
long qrpcFreeFunctionNamesEx(QrpcFunctionNames* names);
QrpcFunctionInfo* qrpcFunctionInfo(QrpcFunction* function);
void qrpcPrintFunctionInfo(const QrpcFunctionInfo* info);
long qrpcFreeFunctionInfo(QrpcFunctionInfo* info);
long qrpcSetTimeout(QrpcService* service, double seconds);
long qrpcSetBehavior(QrpcService* service, long flags);
long qrpcGetServerVersion(QrpcService* service);
long qrpcCall(QrpcFunction* function, QDC** inputs);
QDC** qrpcReceive(QrpcFunction* function, long flags);
QDC** qrpcCallAndReceive(QrpcFunction* function, QDC** inputs);
short* qrpcGetVersion(void);

short qelGetErrorNumber(void);
const char* qelGetErrorString(void);
void qelSetNoisyError(void);
void qelSetQuietError(void);
const char* qdcStrForType(long kind);
const char* qdcStrForShape(long shape);

#ifdef __cplusplus
}
#endif

#endif
