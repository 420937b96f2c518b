/*
 * Starts the graphics library once and closes it again, so that a bad graphics folder shows as the
 * library's own message. The folder comes from config::settings, so the setup has to be read first
 * for its value to count.
 */
#include "intro/graphics_start.h"

#include "config/settings.h"
#include "platform/graph/graph.h"
#include "platform/services.h"

namespace intro {

platform::ShortString graphicsFilePath(bool font) {
    platform::ShortString path = config::settings.bgiDirectory;
    const std::string_view folder = path.view();
    // C:\BGI gains a backslash; C:\BGI\, C: and an empty folder are joined to the name unchanged.
    if (!folder.empty() && folder.back() != '\\' && folder.back() != ':') {
        path += "\\";
    }
    return path + (font ? graph::triplexFontFileName : graph::driverFileName);
}

void startGraphicsAlone(bool font) {
    int16_t graphDriver = graph::vgaDriver;
    int16_t graphMode = graph::vgaHiMode;
    graph::InitGraph(graphDriver, graphMode, config::settings.bgiDirectory);
    int16_t result = graph::GraphResult();
    if (result != graph::grOk) {
        platform::consoleWriteLine(graph::GraphErrorMsg(result));
        platform::dosExit(0);
    }
    if (font) {
        graph::SetTextStyle(graph::triplexFont, graph::horizDir, 1);
        result = graph::GraphResult();
    }
    // Leaves graphics mode before any message is written; without font, result is still grOk here.
    graph::CloseGraph();
    if (result != graph::grOk) {
        platform::consoleWriteLine(graph::GraphErrorMsg(result));
        platform::dosExit(0);
    }
}

}  // namespace intro
