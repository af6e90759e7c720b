/*
 * Replaces what the user typed with the value it evaluates to. acceptEvaluating takes the edit
 * text through parseit, which first adjusts the notation to the kind of the field's model,
 * evaluates the result and turns the values back into text. That text goes into the field again
 * and, when storing, through the ordinary accept of GenField. An error raised on the way ends in
 * the second function given to escGuard, which restores the model's text, reports the error and
 * settles the focus.
 */
#include "editor/cxfield.h"

#include <vector>

#include "expr/exprnode.h"
#include "expr/symbolicexpr.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "toolkit/dispdriver.h"
#include "values/container.h"
#include "values/formatter.h"

namespace qel {

QEL_DEFINE_CLASS(CXField, nullptr);

namespace {

constexpr int variableNotFound = 603;
constexpr std::size_t maxTypedInfo = 255;

bool blank(char c) { return c == ' ' || c == '\t'; }

// The text from its first character that is not a blank or tab.
std::string unindented(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && blank(text[i])) ++i;
    return text.substr(i);
}

// The values of the text's items, one for a text that is no list; the caller frees
// them. Nothing for an empty text.
std::vector<Container*> evaluatedItems(const std::string& text) {
    Owned<Object> parsed(SymbolicExpr::parseIsIO(text.c_str(), false));
    auto* tree = dynamic_cast<ExprNode*>(parsed.get());
    std::vector<Container*> values;
    // A text that parses to nothing, or to something other than an expression node, yields no
    // values.
    if (!tree) return values;
    Owned<Collection> items(tree->evalListExprWith(nullptr));
    for (int i = 0; i < items->size(); ++i) values.push_back(static_cast<Container*>(items->at(i)));
    return values;
}

}  // namespace

std::string CXField::parseit(std::string text) {
    Container* model = container();
    if (model && !text.empty()) {
        if (model->isCoord()) {
            // The parentheses around a coordinate's fields go: its fields are read as a list.
            const std::size_t first = text.find_first_not_of(" \t");
            // "(3, 4)" becomes " 3, 4": the opening parenthesis turns into a blank and the text is
            // cut before the closing one. The test last != first keeps a lone character from being
            // handled twice.
            const std::size_t last = text.find_last_not_of(" \t");
            if (first != std::string::npos && text[first] == '(') text[first] = ' ';
            if (last != std::string::npos && last != first && text[last] == ')') text.resize(last);
        } else if (model->isComplex() || model->isPComplex()) {
            text = unindented(text);
            // "3, 4" becomes "(3, 4)". A text that already opens with a parenthesis, such as
            // "(1,2)+(3,4)", is evaluated as it stands.
            if (!text.starts_with("(")) text = "(" + text + ")";
        } else if (model->isCString()) {
            text = unindented(text);
            // Unquoted words are taken as literal text; a text that opens with a quote is
            // evaluated as an expression.
            if (!text.starts_with("\"")) text = "\"" + text + "\"";
        }
    }
    std::vector<Container*> values = evaluatedItems(text);
    // Frees the values at each return, after the returned string has been built from them.
    struct Freed {
        std::vector<Container*>& values;
        ~Freed() {
            for (Container* v : values)
                if (v) v->free();
        }
    } freed{values};
    if (values.size() > 1) {
        std::string list = "(";
        for (std::size_t i = 0; i < values.size(); ++i) {
            const char* s = values[i] ? values[i]->str() : "";
            list += (i ? "," : "") + std::string(s ? s : "");
        }
        if (model) model->numExplicitFields(static_cast<std::int16_t>(values.size()));
        return list + ")";
    }
    Container* value = values.empty() ? nullptr : values.front();
    if (!value) return {};
    // Only a lone value gets this test; the items of a list were handled above.
    if (value->numDims() >= 1) errorNumber(410);
    const char* s = value->str();
    return s ? s : "";
}

CXField* CXField::acceptEvaluating(bool store) {
    if (!editing_ || (formatter() && formatter()->realNotation() == Formatter::timeStamp)) {
        // A time stamp is read as a date, never evaluated.
        if (store) GenField::accept();
        return this;
    }
    escGuard(
        [&] {
            // The edit text is replaced only once parseit has succeeded, so the error branch can
            // still read what was typed.
            setEditText(parseit(editText()));
            if (store) GenField::accept();
        },
        [&](int code) {
            // Kept before the next line overwrites the edit text with the model's value.
            const std::string typed = editText().substr(0, maxTypedInfo);
            setEditText(modelStrAt(currentElement_));
            if (store) GenField::accept();
            // A name that is no variable was most likely mistyped.
            if (code == variableNotFound)
                escGuard(
                    [&] {
                        // Error 603 is replaced by error 600 carrying the typed text. The inner
                        // guard with its empty handler stops the raise here, so that the report
                        // below still runs.
                        errClear();
                        errAddInfo(typed.c_str());
                        errorNumberWithStr(600, "");
                    },
                    [](int) {});
            if (errorState.errorReporter) errorState.errorReporter->reportError();
            errClear();
            DispDriver* d = currentDispDriver;
            if (!d) return;
            // Below 1 the edit is cancelled if the focus has already gone elsewhere; otherwise the
            // focus is brought back to this field.
            if (d->getModalBehavior() < 1) {
                if (d->getFocus() != this) cancel();
            } else {
                d->setFocus(this);
                repaint();
            }
        });
    return this;
}

}  // namespace qel
