// Words set into lines: the text is cut at its spaces, and each word goes
// on the line being set while `fits` says the line with it still fits;
// otherwise it starts the next line. A word too long for any line stands
// alone on its own. The screens measure in letters, the data kit in the
// width of its type.
#pragma once

#include <string>
#include <vector>

template <class Fits>
std::vector<std::string> WrapWords(const std::string& text, Fits fits) {
    std::vector<std::string> lines;
    std::string line, word;
    const auto flush = [&] {
        if (word.empty()) return;
        const std::string tried = line.empty() ? word : line + " " + word;
        if (!line.empty() && !fits(tried)) {
            lines.push_back(line);
            line = word;
        } else {
            line = tried;
        }
        word.clear();
    };
    for (char c : text) {
        if (c == ' ') flush();
        else word += c;
    }
    flush();
    if (!line.empty()) lines.push_back(line);
    return lines;
}
