#pragma once

// Reading transaction lines into IOTrans objects: the builder the transaction grammar
// fills, installed as the parser's transaction factory at start-up (installTextio).

namespace qel {

class TransactionBuilder;
class TransactionFactory;

// Lines of READ, WRITE, WAIT and EXECUTE parse into IOTrans objects. Interface
// operations (SEND and the trigger forms) stay syntax errors until a layer that runs
// them installs its own builder.
TransactionFactory* transactionGrammar();
// The builder of those lines, for a layer whose own builder hands them on.
TransactionBuilder& ioTransBuilder();

}  // namespace qel
