// Rewrites the game's JSON data in one canonical form, so scenes diff and merge line by line:
// 2-space indent, a list of numbers on one line, keys in the file's own order.
//   jsonfmt PATH...          rewrite every .json file at or below each path
//   jsonfmt --check PATH...  rewrite nothing; name each file not in canonical form, exit 1 if any
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

// An empty array also returns true, since the loop finds nothing to reject.
bool numbersOnly(const Json& j) {
    for (auto& e : j)
        if (!e.is_number()) return false;
    return true;
}

// Appends j at the current end of out, with no leading indent and no trailing newline, so a nested
// value can follow its key on the same line. depth is the level of the line the value starts on:
// at depth 1, children get 4 spaces and the closing bracket gets 2.
void write(const Json& j, std::string& out, int depth) {
    const std::string pad(size_t(depth + 1) * 2, ' '), end(size_t(depth) * 2, ' ');
    if (j.is_object() && !j.empty()) {
        out += "{\n";
        size_t k = 0;
        for (auto& [key, value] : j.items()) {
            // Dumping the key as a JSON string restores its quotes and escapes.
            out += pad + Json(key).dump() + ": ";
            write(value, out, depth + 1);
            // k counts members already written, so with two members the first ends in a comma (1 <
            // 2) and the last does not.
            out += ++k < j.size() ? ",\n" : "\n";
        }
        out += end + "}";
    } else if (j.is_array() && !j.empty() && !numbersOnly(j)) {
        out += "[\n";
        for (size_t k = 0; k < j.size(); ++k) {
            out += pad;
            write(j[k], out, depth + 1);
            out += k + 1 < j.size() ? ",\n" : "\n";
        }
        out += end + "]";
    } else if (j.is_array()) {
        // Takes number lists such as [1, 2.5] and empty arrays, which come out as [].
        out += "[";
        for (size_t k = 0; k < j.size(); ++k) out += (k ? ", " : "") + j[k].dump();
        out += "]";
    } else {
        // Scalars and empty objects end up here. Numbers are printed from their parsed value, so
        // 1.50 becomes 1.5.
        out += j.dump(-1, ' ', false, Json::error_handler_t::strict);
    }
}

} // namespace

int main(int argc, char** argv) {
    bool check = false;
    std::vector<fs::path> roots;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--check") check = true;
        else roots.emplace_back(a);
    }
    if (roots.empty()) {
        std::cerr << "usage: jsonfmt [--check] PATH...\n";
        return 2;
    }
    // The set drops a path reached twice under the same spelling and fixes the order of the
    // messages.
    std::set<fs::path> files;
    for (auto& r : roots) {
        std::error_code ec;
        if (fs::is_directory(r, ec)) {
            for (auto& e : fs::recursive_directory_iterator(r, ec))
                if (e.is_regular_file() && e.path().extension() == ".json") files.insert(e.path());
        } else if (fs::exists(r, ec)) {
            // A file named directly is taken whatever its extension.
            files.insert(r);
        } else {
            // Roots are all resolved before the first rewrite, so a mistyped path stops the run
            // with nothing changed.
            std::cerr << r.string() << ": no such file or folder\n";
            return 2;
        }
    }
    int bad = 0;
    for (auto& f : files) {
        // Binary mode keeps line endings as stored, so a CRLF file differs from the canonical
        // text.
        std::ifstream in(f, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        // With exceptions off, bad input yields a discarded value, and the loop can report it and
        // go on. Empty text counts as bad.
        Json doc = Json::parse(text, nullptr, false);
        if (doc.is_discarded()) {
            std::cerr << f.string() << ": not valid JSON\n";
            ++bad;
            continue;
        }
        std::string canon;
        write(doc, canon, 0);
        canon += "\n";
        // Files already in canonical form are never opened for writing.
        if (canon == text) continue;
        if (check) {
            std::cerr << f.string() << ": not in canonical form (run: jsonfmt " << f.string() << ")\n";
            ++bad;
        } else if (!(std::ofstream(f, std::ios::binary) << canon)) {
            std::cerr << f.string() << ": cannot write\n";
            ++bad;
        }
    }
    if (check && bad) std::cerr << bad << " of " << files.size() << " files not canonical\n";
    return bad ? 1 : 0;
}
