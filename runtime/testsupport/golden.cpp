/*
 * Compares a text with its golden file, or rewrites the file when QEL_WRITE_GOLDEN is set,
 * whatever its value. Texts that differ go through lineDiff, which splits both into lines, aligns
 * them on a longest common subsequence and prints the changes with their neighbours. Failures are
 * reported at the caller's source location.
 */
#include "runtime/testsupport/golden.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "runtime/testsupport/tempfolder.h"

namespace qel {

namespace {

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // A missing last line end is a difference too.
    if (!text.empty() && text.back() != '\n') lines.back() += "<no line end>";
    return lines;
}

}  // namespace

std::string lineDiff(const std::string& want, const std::string& got) {
    const std::vector<std::string> a = linesOf(want), b = linesOf(got);
    const std::size_t n = a.size(), m = b.size();
    // Longest common run of lines from each position on; golden files are small.
    std::vector<std::vector<std::size_t>> common(n + 1, std::vector<std::size_t>(m + 1, 0));
    // Filled from the ends backwards, since each cell needs its neighbours at i + 1 and j + 1; the
    // extra zero row and column stand for a used-up text.
    for (std::size_t i = n; i-- > 0;)
        for (std::size_t j = m; j-- > 0;)
            common[i][j] = a[i] == b[j] ? common[i + 1][j + 1] + 1 : std::max(common[i + 1][j], common[i][j + 1]);
    struct Line {
        char mark;
        std::size_t number;  // from 1, in want for ' ' and '-', in got for '+'
        const std::string* text;
    };
    std::vector<Line> script;
    std::size_t i = 0, j = 0;
    // On a tie the removal comes first: a, b, c against a, x, c gives " 1: a", "-2: b", "+2: x", "
    // 3: c". Testing j == m first keeps common[i][j + 1] inside the table.
    while (i < n || j < m) {
        if (i < n && j < m && a[i] == b[j]) {
            script.push_back({' ', i + 1, &a[i]});
            ++i, ++j;
        } else if (j == m || (i < n && common[i + 1][j] >= common[i][j + 1])) {
            script.push_back({'-', i + 1, &a[i]});
            ++i;
        } else {
            script.push_back({'+', j + 1, &b[j]});
            ++j;
        }
    }
    std::string out;
    bool gap = false;
    for (std::size_t k = 0; k < script.size(); ++k) {
        const bool near = script[k].mark != ' ' || (k > 0 && script[k - 1].mark != ' ') ||
                          (k + 1 < script.size() && script[k + 1].mark != ' ');
        if (!near) {
            gap = true;
            continue;
        }
        // Unchanged lines skipped before the first change or after the last get no dots, only
        // those between two printed parts.
        if (gap && !out.empty()) out += "   ...\n";
        gap = false;
        out += script[k].mark;
        out += std::to_string(script[k].number) + ": " + *script[k].text + "\n";
    }
    return out;
}

void expectGolden(const std::string& path, const std::string& actual, std::source_location at) {
    if (std::getenv("QEL_WRITE_GOLDEN")) {
        std::ofstream out(path, std::ios::binary);
        out << actual;
        // Flushing here brings a failed write to light, which the stream's destructor would drop
        // silently.
        if (!out.flush()) ADD_FAILURE_AT(at.file_name(), at.line()) << "cannot write golden file " << path;
        return;
    }
    if (!std::ifstream(path)) {
        ADD_FAILURE_AT(at.file_name(), at.line())
            << "no golden file " << path << "; QEL_WRITE_GOLDEN=1 writes it from this run";
        return;
    }
    const std::string want = fileText(path);
    if (want == actual) return;
    ADD_FAILURE_AT(at.file_name(), at.line())
        << "differs from golden file " << path << " (- golden, + this run):\n"
        << lineDiff(want, actual)
        << "If the change is meant, rerun with QEL_WRITE_GOLDEN=1 and read the new file before committing it.";
}

}  // namespace qel
