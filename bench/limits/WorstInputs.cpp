// Peak memory of reading the worst maps and sprite sheets that stay within the readers'
// limits (TmxLimits, kPlistMaxBytes, kSpriteSheetMaxFrames): each case is built to take as
// much memory as its shape allows while still being read.
//
//   worst_input_memory             every case, each in a child process: a table of peaks
//   worst_input_memory CASE        one case in this process (for /usr/bin/time -v)
//
// The files are written to a temporary folder and read through FileUtils, as the game
// reads its level and sheets.

#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/PlistReader.h"
#include "engine/io/SpriteSheet.h"
#include "engine/io/TmxMap.h"

namespace {

using engine::TmxLimits;

const std::string kMapHead =
    "<?xml version=\"1.0\"?>\n<map version=\"1.10\" orientation=\"orthogonal\" width=\"2048\" "
    "height=\"2048\" tilewidth=\"8\" tileheight=\"8\">\n";
const std::string kMapTail = "</map>\n";

// Appends `piece(i)` for i = 0, 1, ... while the text stays within `bytes` and `count`.
void fill(std::string& text, size_t bytes, size_t count,
          const std::function<std::string(size_t)>& piece) {
    for (size_t i = 0; i < count; ++i) {
        const std::string next = piece(i);
        if (text.size() + next.size() > bytes) break;
        text += next;
    }
}

constexpr size_t kRoom = 4096;  // left for heads and tails

// One tile layer of one <tile/> element per cell, as many as the bytes allow.
std::string tileElementsMap() {
    std::string map = kMapHead + "<layer width=\"2048\" height=\"2048\"><data>";
    const size_t cellsStart = map.size();
    fill(map, TmxLimits::kInputBytes - kRoom, TmxLimits::kCells,
         [](size_t) { return std::string("<tile/>"); });
    const size_t cells = (map.size() - cellsStart) / 7;
    // A layer as wide as the cells that fit, one row.
    map.replace(map.find("<layer width=\"2048\" height=\"2048\">"),
                std::string("<layer width=\"2048\" height=\"2048\">").size(),
                "<layer width=\"" + std::to_string(cells) + "\" height=\"1\">");
    return map + "</data></layer>\n" + kMapTail;
}

// Every kind of content at its limit at once: all the cells (empty layers cost no bytes),
// all the objects with all the shape points, all the tile entries, and properties in the
// bytes that are left.
std::string everythingMap() {
    std::string map = kMapHead;
    map += "<tileset firstgid=\"1\" name=\"t\" tilewidth=\"8\" tileheight=\"8\">";
    fill(map, TmxLimits::kInputBytes, TmxLimits::kTiles,
         [](size_t i) { return "<tile id=\"" + std::to_string(i) + "\" type=\"t\"/>"; });
    map += "</tileset>\n";
    for (size_t layer = 0; layer < 64; ++layer)
        map += "<layer width=\"256\" height=\"256\"/>\n";  // 64 x 65536 cells
    map += "<objectgroup>";
    const size_t pointsEach = TmxLimits::kShapePoints / TmxLimits::kObjects;
    std::string points;
    for (size_t p = 0; p < pointsEach; ++p) points += p ? " 0,0" : "0,0";
    fill(map, TmxLimits::kInputBytes, TmxLimits::kObjects,
         [&](size_t) { return "<object><polygon points=\"" + points + "\"/></object>"; });
    map += "</objectgroup>\n<properties>";
    fill(map, TmxLimits::kInputBytes - kRoom, SIZE_MAX,
         [](size_t i) { return "<property name=\"" + std::to_string(i) + "\"/>"; });
    return map + "</properties>\n" + kMapTail;
}

// Elements the reader does not know, filling the bytes (the most XML nodes), beside all
// the cells in empty layers.
std::string unknownElementsMap() {
    std::string map = kMapHead + "<layer width=\"2048\" height=\"2048\"/>\n";
    fill(map, TmxLimits::kInputBytes - kRoom, SIZE_MAX, [](size_t) { return std::string("<a/>"); });
    return map + kMapTail;
}

// Map properties filling the bytes.
std::string propertiesMap() {
    std::string map = kMapHead + "<properties>";
    fill(map, TmxLimits::kInputBytes - kRoom, SIZE_MAX,
         [](size_t i) { return "<property name=\"" + std::to_string(i) + "\"/>"; });
    return map + "</properties>\n" + kMapTail;
}

// One template of properties, named by as many objects as the byte count allows.
std::string templateOfProperties() {
    std::string text = "<?xml version=\"1.0\"?>\n<template><object><properties>";
    fill(text, 256 * 1024, SIZE_MAX,
         [](size_t i) { return "<property name=\"" + std::to_string(i) + "\"/>"; });
    return text + "</properties></object></template>\n";
}

// As many objects naming a template of `templateBytes` as the byte limit allows: each use
// counts the template's bytes once more.
std::string templatedObjectsMap(size_t templateBytes) {
    const std::string object = "<object template=\"t.tx\"/>";
    std::string map = kMapHead + "<objectgroup>";
    const size_t uses = (TmxLimits::kInputBytes - kRoom) / (templateBytes + object.size());
    for (size_t i = 0; i < uses; ++i) map += object;
    return map + "</objectgroup>\n" + kMapTail;
}

// A sheet with no frames and, beside them, `open` + as many `piece(i)` as the byte limit
// allows + `close`.
std::string junkPlist(const std::string& open, const std::function<std::string(size_t)>& piece,
                      const std::string& close) {
    std::string text =
        "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict><key>frames</key><dict/>"
        "<key>junk</key>" +
        open;
    fill(text, engine::kPlistMaxBytes - kRoom, SIZE_MAX, piece);
    return text + close + "</dict></plist>\n";
}

// Every frame a sheet may have, each with every format 2 key and long names.
std::string mostFramesPlist() {
    std::string text =
        "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict><key>frames</key><dict>";
    const std::string name(200, 'f');
    for (size_t i = 0; i < engine::kSpriteSheetMaxFrames; ++i) {
        text += "<key>" + name + std::to_string(i) +
                ".png</key><dict><key>frame</key><string>{{1,2},{30,40}}</string>"
                "<key>offset</key><string>{0,0}</string><key>rotated</key><true/>"
                "<key>sourceColorRect</key><string>{{0,0},{30,40}}</string>"
                "<key>sourceSize</key><string>{30,40}</string></dict>";
    }
    return text +
           "</dict><key>metadata</key><dict><key>format</key><integer>2</integer></dict></dict>"
           "</plist>\n";
}

struct Case {
    const char* name;
    const char* what;
    std::function<bool(const std::string& folder)> run;  // true when the file was accepted
};

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

bool readMap(const std::string& folder, const std::string& text) {
    writeFile(folder + "/worst.tmx", text);
    engine::TmxMap map;
    return map.initWithFile(folder + "/worst.tmx", 2.0f);
}

bool readSheet(const std::string& folder, const std::string& text) {
    writeFile(folder + "/worst.plist", text);
    const auto dict = engine::readPlistFile(folder + "/worst.plist");
    return dict && engine::readSpriteSheet(*dict, "worst.plist").loaded;
}

std::vector<Case> cases() {
    return {
        {"map-tile-elements", "one <tile/> element per cell, as many as the bytes allow",
         [](const std::string& f) { return readMap(f, tileElementsMap()); }},
        {"map-everything", "all cells, objects, points and tiles, properties in the rest",
         [](const std::string& f) { return readMap(f, everythingMap()); }},
        {"map-unknown-elements", "all cells, and unknown elements filling the bytes",
         [](const std::string& f) { return readMap(f, unknownElementsMap()); }},
        {"map-properties", "map properties filling the bytes",
         [](const std::string& f) { return readMap(f, propertiesMap()); }},
        {"map-templates", "one 256 KB template of properties named by many objects",
         [](const std::string& f) {
             const std::string tmpl = templateOfProperties();
             writeFile(f + "/t.tx", tmpl);
             return readMap(f, templatedObjectsMap(tmpl.size()));
         }},
        {"plist-empty-dicts", "an array of <dict/> filling the byte limit",
         [](const std::string& f) {
             return readSheet(f, junkPlist(
                                     "<array>", [](size_t) { return "<dict/>"; }, "</array>"));
         }},
        {"plist-many-keys", "a dict of distinct keys filling the byte limit",
         [](const std::string& f) {
             return readSheet(
                 f, junkPlist(
                        "<dict>",
                        [](size_t i) { return "<key>" + std::to_string(i) + "</key><dict/>"; },
                        "</dict>"));
         }},
        {"plist-most-frames", "every frame a sheet may have, with long names",
         [](const std::string& f) { return readSheet(f, mostFramesPlist()); }},
    };
}

long peakKilobytes(const rusage& usage) {
    return usage.ru_maxrss;  // kilobytes on Linux
}

int runOne(const Case& c) {
    std::string folder = (std::filesystem::temp_directory_path() / "qv-worst-XXXXXX").string();
    if (!mkdtemp(folder.data())) return 2;
    engine::setLogSink([](engine::LogLevel, std::string_view tag, std::string_view message) {
        std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(tag.size()), tag.data(),
                     static_cast<int>(message.size()), message.data());
    });
    const bool accepted = c.run(folder);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return accepted ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<Case> all = cases();
    if (argc == 2) {
        for (const Case& c : all) {
            if (c.name == std::string(argv[1])) return runOne(c);
        }
        std::fprintf(stderr, "no case %s\n", argv[1]);
        return 2;
    }
    std::printf("%-20s %-9s %9s  %s\n", "case", "result", "peak MB", "what");
    int status = 0;
    for (const Case& c : all) {
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0) _exit(runOne(c));
        int wait = 0;
        rusage usage{};
        wait4(child, &wait, 0, &usage);
        const bool accepted = WIFEXITED(wait) && WEXITSTATUS(wait) == 0;
        std::printf("%-20s %-9s %9.1f  %s\n", c.name, accepted ? "read" : "refused",
                    static_cast<double>(peakKilobytes(usage)) / 1024.0, c.what);
        if (!accepted) status = 1;
    }
    return status;
}
