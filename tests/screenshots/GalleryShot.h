#pragma once
// Test helper: a screenshot of one gallery page, shown by the real program on a private
// X server of its own and taken with ImageMagick's import.

#include <cstdlib>
#include <string>
#include <vector>

#include <QImage>

#include "tests/gallery/Gallery.h"
#include "tests/screenshots/ProgramScript.h"
#include "tests/support/TempFolder.h"

namespace testsupport {

// Null when the page could not be shown or shot (the reason is printed).
inline QImage shootGalleryPage(const std::string& page)
{
    TempFolder folder;
    const std::string ready = folder / "ready";
    const std::string shot = folder / "shot.png";
    const std::string screen =
        std::to_string(gallery::kScreenWidth) + "x" + std::to_string(gallery::kScreenHeight) + "x24";
    // The script starts the page on the X server (the tests run offscreen otherwise), waits for it to report that it is painted, shoots the
    // whole screen and stops the page.
    const std::string script =
        "QT_QPA_PLATFORM=xcb \"$1\" \"$2\" --ready \"$3\" & pid=$!; i=0; "
        "while [ ! -e \"$3\" ] && [ $i -lt 300 ]; do sleep 0.1; i=$((i+1)); done; "
        "[ -e \"$3\" ] && import -window root \"$4\"; kill $pid 2>/dev/null; wait $pid 2>/dev/null; [ -e \"$4\" ]";
    const std::string command = onOwnXServer(screen) + "sh -c '" + script + "' sh '" +
                                std::string(LUMIYO_GALLERY) + "' '" + page + "' '" + ready + "' '" + shot + "'";
    if (std::system(command.c_str()) != 0)
        std::fprintf(stderr, "gallery page %s did not run through\n", page.c_str());
    QImage image(QString::fromStdString(shot));
    if (image.isNull())
        std::fprintf(stderr, "no screenshot of gallery page %s\n", page.c_str());
    return image.convertToFormat(QImage::Format_RGB32);
}

// Shows the page, shoots it, then runs each step (xdotool arguments, as in "key ctrl+z")
// and shoots again: one screenshot more than there are steps, or none when the page could
// not be shown.
inline std::vector<QImage> shootGalleryPageSteps(const std::string& page, const std::vector<std::string>& steps)
{
    TempFolder folder;
    const std::string ready = folder / "ready";
    const std::string screen =
        std::to_string(gallery::kScreenWidth) + "x" + std::to_string(gallery::kScreenHeight) + "x24";
    std::string actions = "import -window root \"$4\"/shot0.png; ";
    for (size_t i = 0; i < steps.size(); ++i)
        actions += "xdotool " + steps[i] + "; sleep 0.5; import -window root \"$4\"/shot" + std::to_string(i + 1) +
                   ".png; ";
    const std::string script =
        "QT_QPA_PLATFORM=xcb \"$1\" \"$2\" --ready \"$3\" & pid=$!; i=0; "
        "while [ ! -e \"$3\" ] && [ $i -lt 300 ]; do sleep 0.1; i=$((i+1)); done; "
        "[ -e \"$3\" ] && { " + actions + "}; kill $pid 2>/dev/null; wait $pid 2>/dev/null; [ -e \"$4\"/shot0.png ]";
    const std::string command = onOwnXServer(screen) + "sh -c '" + script + "' sh '" +
                                std::string(LUMIYO_GALLERY) + "' '" + page + "' '" + ready + "' '" + folder.path() +
                                "'";
    if (std::system(command.c_str()) != 0)
        std::fprintf(stderr, "gallery page %s did not run through its steps\n", page.c_str());
    std::vector<QImage> shots;
    for (size_t i = 0; i <= steps.size(); ++i) {
        QImage image(QString::fromStdString(folder / ("shot" + std::to_string(i) + ".png")));
        if (image.isNull()) {
            std::fprintf(stderr, "no screenshot %zu of gallery page %s\n", i, page.c_str());
            return {};
        }
        shots.push_back(image.convertToFormat(QImage::Format_RGB32));
    }
    return shots;
}

}  // namespace testsupport
