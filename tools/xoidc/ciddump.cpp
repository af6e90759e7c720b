// ciddump: prints a compiled driver file (.cid) as text.

#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

#include "tools/xoidc/cidtext.h"

int main(int argc, char** argv) {
    // Wrong usage exits with 2, a file that cannot be opened or read as a driver with 1.
    if (argc != 2) {
        std::cerr << "Usage: ciddump file.cid\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "ciddump: cannot open " << argv[1] << '\n';
        return 1;
    }
    // The extra parentheses stop this line from being parsed as a function declaration.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    try {
        std::cout << qel::xoidc::cidText(bytes);
    } catch (const qel::xoidc::CidTextError& e) {
        std::cerr << "ciddump: " << argv[1] << ": " << e.what() << '\n';
        return 1;
    }
    return 0;
}
