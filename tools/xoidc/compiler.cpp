/*
 * Parses the source into a Driver and then writes that out, so an error thrown while parsing ends
 * the compilation before any bytes are produced.
 */
#include "tools/xoidc/compiler.h"

#include "tools/xoidc/parser.h"

namespace qel::xoidc {

Compiled compileDriver(std::string_view source, const std::string& file, const CompileOptions& options,
                       std::ostream& err) {
    Diagnostics diagnostics(err, file);
    diagnostics.setWarningLevel(options.warningLevel);
    SourceReader reader(source, diagnostics);
    Driver driver;
    Parser(reader, diagnostics, driver).run();
    return {writeCid(driver, options.write), diagnostics.warnings()};
}

}  // namespace qel::xoidc
