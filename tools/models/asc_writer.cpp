/*
 * Turns a finished mesh into 3D Studio ASCII text held in one string: a short header, the numbered
 * vertices, then the faces that refer to them by number. One function lays out any mesh, and two
 * small ones pass it the ship and the globe with their object names. The line ends are already CR
 * LF, so the text has to be written to disk in binary mode.
 */
#include <cstdio>
#include <string>

#include "tools/models/bundled_models.h"

namespace modelgen {

namespace {

// Rounds to four decimals, so 12.34567 becomes 12.3457 and anything that rounds to zero loses its
// sign.
std::string coordinate(double value) {
    char text[48];
    std::snprintf(text, sizeof text, "%.4f", value);
    std::string result = text;
    // A tiny negative value prints as "-0.0000": write the plain zero.
    if (result == "-0.0000") {
        result = "0.0000";
    }
    return result;
}

}  // namespace

std::string asciiSceneText(const MeshBuilder::Result& mesh, std::string_view objectName) {
    const std::string end = "\r\n";
    std::string text;
    text += "Ambient light color: Red=0.3 Green=0.3 Blue=0.3" + end;
    text += end;
    text += "Named object: \"" + std::string(objectName) + "\"" + end;
    text += "Tri-mesh, Vertices: " + std::to_string(mesh.vertices.size()) +
            "     Faces: " + std::to_string(mesh.faces.size()) + end;
    text += "Vertex list:" + end;
    // Numbers start at 0 and follow the vector's order, which is why the face corners below can be
    // written without any offset.
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
        const Vec3& v = mesh.vertices[i];
        text += "Vertex " + std::to_string(i) + ":  X:" + coordinate(v.x) +
                "     Y:" + coordinate(v.y) + "     Z:" + coordinate(v.z) + end;
    }
    text += "Face list:" + end;
    for (std::size_t i = 0; i < mesh.faces.size(); ++i) {
        const Face& f = mesh.faces[i];
        const auto flag = [](bool visible) { return visible ? "1" : "0"; };
        text += "Face " + std::to_string(i) + ":    A:" + std::to_string(f.corners[0]) +
                " B:" + std::to_string(f.corners[1]) + " C:" + std::to_string(f.corners[2]) +
                " AB:" + flag(f.visible[0]) + " BC:" + flag(f.visible[1]) +
                " CA:" + flag(f.visible[2]) + end;
        text += "Smoothing:  1" + end;
    }
    return text;
}

std::string shipFileText() {
    return asciiSceneText(buildShip(), "Ship");
}

std::string spFileText() {
    return asciiSceneText(buildGlobe(), "Sp");
}

}  // namespace modelgen
