#pragma once

// Reading transaction lines into IOTrans objects: the builder the transaction grammar
// fills, installed as the parser's transaction factory at start-up.

namespace qel {

// Lines of READ, WRITE, WAIT and EXECUTE then parse into IOTrans objects. Interface
// operations (SEND and the trigger forms) stay syntax errors until a layer that runs
// them installs its own builder.
void installTransactions();

}  // namespace qel
