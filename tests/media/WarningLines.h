#pragma once

#include <sstream>
#include <string>

namespace brindova::test {

// How many lines of the players' warnings name the file "name" (in quotes, as they print it).
inline int linesNaming(const std::string& text, const std::string& name)
{
    std::istringstream lines(text);
    int count = 0;
    for (std::string line; std::getline(lines, line);)
        count += line.find('"' + name + '"') != std::string::npos;
    return count;
}

} // namespace brindova::test
