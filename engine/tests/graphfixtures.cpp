/*
 * Builds small object graphs in one pattern: make the objects, add any special pins, then connect
 * each input to its source. In connectInputTo the first number is the receiver's input and the
 * last the source's output, with data pins counted from 1. The objects come back in the order they
 * were made, and nothing here frees them.
 */
#include "engine/tests/graphfixtures.h"

namespace qel::graphfixture {

std::vector<NPortDevice*> chain(Obj o) {
    GraphKind* a = o("A", 0, 1, 0);
    GraphKind* b = o("B", 1, 1, 0);
    GraphKind* c = o("C", 1, 0, 0);
    b->connectInputTo(1, a, 1);
    c->connectInputTo(1, b, 1);
    return {a, b, c};
}

std::vector<NPortDevice*> fanOut(Obj o) {
    GraphKind* a = o("A", 0, 1, 0);
    GraphKind* b = o("B", 1, 0, 0);
    GraphKind* c = o("C", 1, 0, 0);
    GraphKind* d = o("D", 1, 0, 0);
    for (GraphKind* x : {b, c, d}) x->connectInputTo(1, a, 1);
    return {a, b, c, d};
}

std::vector<NPortDevice*> fanOutWithType(Obj o) {
    GraphKind* a = o("A", 0, 1, 0);
    GraphKind* b = o("B", 1, 0, 0);
    GraphKind* c = o("C", 1, 0, 0);
    // The demands are set before C is joined. B's input hangs on the same output without any, so
    // one source feeds a constrained and a free receiver.
    c->inputAt(1)->requireType(21);
    c->inputAt(1)->requireShape(0);
    b->connectInputTo(1, a, 1);
    c->connectInputTo(1, a, 1);
    return {a, b, c};
}

std::vector<NPortDevice*> errorPin(Obj o) {
    GraphKind* s = o("S", 0, 1, 0);
    GraphKind* d = o("D", 1, 1, 0);
    GraphKind* e = o("E", 1, 0, 0);
    GraphKind* h = o("H", 1, 0, 0);
    // D is made with one output, so the handler pin becomes output 2, which H takes below; it must
    // be added before that connection.
    d->addExceptionHandler();
    d->connectInputTo(1, s, 1);
    e->connectInputTo(1, d, 1);
    h->connectInputTo(1, d, 2);
    return {s, d, e, h};
}

std::vector<NPortDevice*> timer(Obj o) {
    GraphKind* s = o("S", 0, 2, 0);
    GraphKind* t = o("Timer", 2, 1, optTimer);
    GraphKind* e = o("E", 1, 0, 0);
    t->connectInputTo(1, s, 1);
    t->connectInputTo(2, s, 2);
    e->connectInputTo(1, t, 1);
    return {s, t, e};
}

std::vector<NPortDevice*> confirm(Obj o) {
    GraphKind* s = o("S", 0, 1, 0);
    GraphKind* c = o("Confirm", 1, 1, optConfirm);
    GraphKind* e = o("E", 1, 0, 0);
    c->connectInputTo(1, s, 1);
    e->connectInputTo(1, c, 1);
    return {s, c, e};
}

std::vector<NPortDevice*> collector(Obj o) {
    GraphKind* s = o("S", 0, 1, 0);
    GraphKind* k = o("Collector", 1, 1, optCollector);
    GraphKind* e = o("E", 1, 0, 0);
    GraphKind* z = o("Z", 0, 0, 0);
    k->addSequencePins();
    z->addSequencePins();
    k->connectInputTo(1, s, 1);
    e->connectInputTo(1, k, 1);
    // Pin 0 is the sequence pin, which addSequencePins gives both ends. Z has no data pins, so
    // this is its one link to K.
    z->connectInputTo(0, k, 0);
    return {s, k, e, z};
}

std::vector<NPortDevice*> junction(Obj o) {
    GraphKind* a = o("A", 0, 1, 0);
    GraphKind* b = o("B", 0, 1, 0);
    GraphKind* j = o("J", 2, 1, optJunction);
    GraphKind* e = o("E", 1, 0, 0);
    j->connectInputTo(1, a, 1);
    j->connectInputTo(2, b, 1);
    e->connectInputTo(1, j, 1);
    return {a, b, j, e};
}

std::vector<NPortDevice*> feedback(Obj o) {
    GraphKind* a = o("A", 0, 1, 0);
    GraphKind* j = o("J", 2, 1, optJunction);
    GraphKind* x = o("X", 1, 2, 0);
    GraphKind* e = o("E", 1, 0, 0);
    j->connectInputTo(1, a, 1);
    x->connectInputTo(1, j, 1);
    // This closes the cycle: no ordering of J and X can put every source before its receiver.
    j->connectInputTo(2, x, 1);
    e->connectInputTo(1, x, 2);
    return {a, j, x, e};
}

}  // namespace qel::graphfixture
