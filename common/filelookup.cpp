// Case-blind lookup of path components, and opening of existing regular files.
#include "common/filelookup.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "common/ascii.h"

namespace brant {

namespace {

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// "." or "..", tested without a call into the C library (each first call of a function there
// costs a symbol lookup at run time, which is much of the cost of a run on a small file).
bool dot_or_dotdot(const std::string& s) {
    return (s.size() == 1 || s.size() == 2) && s[0] == '.' && s.back() == '.';
}

// The entry of `dir` that matches `name` ignoring case, or an empty string.
std::string find_in_directory(const std::string& dir, const std::string& name) {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return {};
    std::string best;
    while (struct dirent* e = ::readdir(d)) {
        if (same_ignoring_case(name.c_str(), e->d_name) && (best.empty() || best.compare(e->d_name) > 0)) best = e->d_name;
    }
    ::closedir(d);
    return best;
}

}  // namespace

std::string resolve_path(const std::string& path) {
    if (path.empty() || exists(path)) return path;
    std::vector<std::string> parts;
    for (auto start = path.begin();;) {
        auto slash = std::find(start, path.end(), '/');
        parts.emplace_back(start, slash);
        if (slash == path.end()) break;
        start = slash + 1;
    }
    // `dir` is the resolved prefix, with its trailing slash; "" stands for the current directory.
    std::string dir;
    bool lost = false;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        std::string next = part;
        if (!lost && !part.empty() && !dot_or_dotdot(part) && !exists(dir + part)) {
            // Of the names that differ from `part` in case only, the one in upper case comes first
            // in byte order: when it exists, it is the match, found without reading the directory.
            std::string up = upper_case(part);
            if (exists(dir + up)) {
                next = up;
            } else {
                std::string found = find_in_directory(dir, part);
                if (found.empty())
                    lost = true;
                else
                    next = found;
            }
        }
        dir += next;
        if (i + 1 < parts.size()) dir += '/';
    }
    return dir;
}

std::FILE* open_existing(const std::string& path) {
    std::string real = resolve_path(path);
    std::FILE* f = std::fopen(real.c_str(), "rb");
    if (!f) return nullptr;
    struct stat st;
    bool known = ::fstat(fileno(f), &st) == 0;
    if (!known || S_ISDIR(st.st_mode)) {
        int err = known ? EISDIR : errno;
        std::fclose(f);
        errno = err;
        return nullptr;
    }
    return f;
}

std::string base_name(const std::string& path) {
    std::size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::size_t point = name.rfind('.');
    return point == std::string::npos ? name : name.substr(0, point);
}

bool has_extension(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return path.find('.', slash == std::string::npos ? 0 : slash + 1) != std::string::npos;
}

bool same_file(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace brant
