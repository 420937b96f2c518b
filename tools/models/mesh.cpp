/*
 * Builds triangle meshes from polygons of three or four corners and checks the result. Vertices
 * and polygons are collected first and referred to by index; a quad can be replaced by a tube, and
 * finish() then splits what remains into triangles and decides which edges are visible. It leaves
 * the builder unchanged. Separate functions test a finished mesh for being closed and count its
 * visible flags.
 */
#include "tools/models/mesh.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>
#include <utility>

namespace modelgen {

namespace {

// Gives an edge the same key from either side: 7-3 and 3-7 both become 3-7.
std::pair<int, int> undirected(int a, int b) {
    return {std::min(a, b), std::max(a, b)};
}

// Drops corners equal to their predecessor (cyclically).
std::vector<int> withoutRepeats(const std::vector<int>& corners) {
    std::vector<int> kept;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        // Adding the size before taking 1 off keeps the unsigned index from wrapping at i = 0,
        // where the predecessor is the last corner. {5, 6, 6, 5} thus becomes {6, 5}.
        const int previous = corners[(i + corners.size() - 1) % corners.size()];
        if (corners[i] != previous) {
            kept.push_back(corners[i]);
        }
    }
    return kept;
}

}  // namespace

int MeshBuilder::addVertex(Vec3 position) {
    vertices_.push_back(position);
    return static_cast<int>(vertices_.size()) - 1;
}

int MeshBuilder::addPolygon(std::vector<int> corners) {
    std::vector<int> kept = withoutRepeats(corners);
    if (kept.size() < 3 || kept.size() > 4) {
        throw std::logic_error("a polygon needs three or four distinct corners");
    }
    polygons_.push_back(std::move(kept));
    return static_cast<int>(polygons_.size()) - 1;
}

int MeshBuilder::extrude(int polygon, std::array<int, 4> tip) {
    // A copy, since the entry is cleared below and addPolygon may move the whole vector. A number
    // out of range throws here, including the -1 returned for a tube without a cap.
    const std::vector<int> base = polygons_.at(static_cast<std::size_t>(polygon));
    // An entry already extruded is empty and is refused here as well.
    if (base.size() != 4) {
        throw std::logic_error("only a quad can be extruded");
    }
    // Emptied rather than erased, so the numbers of the other polygons stay valid.
    polygons_[static_cast<std::size_t>(polygon)].clear();
    for (std::size_t i = 0; i < 4; ++i) {
        const std::size_t next = (i + 1) % 4;
        // Keeps the turn of the removed quad, so the outside stays outside. With the tip {f, b, b,
        // f}, sides 0 and 2 are quads, while sides 1 and 3 lose a repeated corner and become
        // triangles.
        std::vector<int> side = withoutRepeats({base[i], base[next], tip[next], tip[i]});
        if (side.size() >= 3) {
            addPolygon(side);
        }
    }
    std::set<int> distinct(tip.begin(), tip.end());
    if (distinct.size() == 4) {
        return addPolygon({tip[0], tip[1], tip[2], tip[3]});
    }
    return -1;
}

void MeshBuilder::hideEdge(int a, int b) {
    hidden_.push_back({a, b});
}

MeshBuilder::Result MeshBuilder::finish(SharedEdgeFlags shared) const {
    Result result;
    result.vertices = vertices_;
    // The set must be complete before any flag is given, because the split below adds the quad
    // diagonals to it.
    std::set<std::pair<int, int>> hidden;
    for (const auto& edge : hidden_) {
        hidden.insert(undirected(edge[0], edge[1]));
    }
    for (const auto& polygon : polygons_) {
        if (polygon.size() == 3) {
            result.faces.push_back({{polygon[0], polygon[1], polygon[2]}, {}});
        } else if (polygon.size() == 4) {
            result.faces.push_back({{polygon[0], polygon[1], polygon[2]}, {}});
            result.faces.push_back({{polygon[0], polygon[2], polygon[3]}, {}});
            hidden.insert(undirected(polygon[0], polygon[2]));
        }
    }
    std::set<std::pair<int, int>> flagged;
    for (Face& face : result.faces) {
        for (std::size_t j = 0; j < 3; ++j) {
            const auto edge = undirected(face.corners[j], face.corners[(j + 1) % 3]);
            if (hidden.count(edge) != 0) {
                continue;
            }
            // insert() reports false for an edge flagged earlier, so only its first face keeps the
            // flag. With bothFaces the set is never touched.
            if (shared == SharedEdgeFlags::firstFace && !flagged.insert(edge).second) {
                continue;
            }
            face.visible[j] = true;
        }
    }
    return result;
}

// In a closed surface with consistent turn, neighbours run along their common edge in opposite
// directions. Faces {0, 1, 2} and {0, 2, 3} share an edge as 2-0 and 0-2, so each directed edge
// must occur once and its reverse once.
std::string checkClosed(const MeshBuilder::Result& mesh) {
    std::map<std::pair<int, int>, int> directed;
    std::vector<bool> used(mesh.vertices.size(), false);
    const int vertexCount = static_cast<int>(mesh.vertices.size());
    for (const Face& face : mesh.faces) {
        for (std::size_t j = 0; j < 3; ++j) {
            const int a = face.corners[j];
            const int b = face.corners[(j + 1) % 3];
            // Testing only a against the range is enough: each corner takes the place of a once as
            // j runs.
            if (a < 0 || a >= vertexCount || a == b) {
                return "a face has a bad or repeated corner";
            }
            used[static_cast<std::size_t>(a)] = true;
            ++directed[{a, b}];
        }
    }
    for (const auto& [edge, count] : directed) {
        const auto reverse = directed.find({edge.second, edge.first});
        if (count != 1 || reverse == directed.end() || reverse->second != 1) {
            return "edge " + std::to_string(edge.first) + "-" + std::to_string(edge.second) +
                   " does not join exactly two faces of opposite turn";
        }
    }
    if (std::find(used.begin(), used.end(), false) != used.end()) {
        return "a vertex belongs to no face";
    }
    return {};
}

// Counts flags, not edges: an edge flagged in both of its faces counts twice.
int visibleFlagCount(const MeshBuilder::Result& mesh) {
    int count = 0;
    for (const Face& face : mesh.faces) {
        count += static_cast<int>(std::count(face.visible.begin(), face.visible.end(), true));
    }
    return count;
}

}  // namespace modelgen
