#pragma once

// Lines of transaction lists: the parser hands a line that starts with a transaction
// word (READ, WRITE, WAIT, EXECUTE, SEND) to the factory that the I/O layer installs.
// Without one such lines are syntax errors.

namespace qel {

class ExprParser;
class Object;

class TransactionFactory {
public:
    virtual ~TransactionFactory() = default;
    // The transaction of the line; the parser's lookahead is its first word. Reads up
    // to, not including, the line feed that ends the line.
    virtual Object* parseTransaction(ExprParser& parser) = 0;
    // /ERR/ before a transaction marks it bogus; /NOP/ disables it.
    virtual void markBogus(Object* transaction) = 0;
    virtual void disable(Object* transaction) = 0;
};

TransactionFactory* transactionFactory();
void setTransactionFactory(TransactionFactory* factory);

}  // namespace qel
