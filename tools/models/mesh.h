// A triangle mesh as 3D Studio keeps it: vertices, faces of three corners and one
// visibility flag per face edge. Built from quads so that their diagonals stay hidden.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace modelgen {

struct Vec3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

struct Face {
    std::array<int, 3> corners{};
    // AB, BC, CA.
    std::array<bool, 3> visible{};
};

// Which faces carry the flag of an edge that both of its faces share.
enum class SharedEdgeFlags {
    bothFaces,  // as modellers usually write it: the reader then stores the edge twice
    firstFace,  // once, in the face that comes first
};

class MeshBuilder {
  public:
    int addVertex(Vec3 position);
    const Vec3& vertex(int index) const { return vertices_[static_cast<std::size_t>(index)]; }

    // A polygon of three or four corners, counter-clockwise seen from outside. A quad with a
    // repeated corner becomes a triangle. Gives the polygon's number.
    int addPolygon(std::vector<int> corners);
    // Takes a quad out of the surface and puts a tube in its place that runs to the loop
    // tip (tip[i] belongs to corner i); corners of tip may repeat, so a tube can end in an
    // edge or a point. A tip of four distinct corners gets a cap, whose number is returned
    // (else -1).
    int extrude(int polygon, std::array<int, 4> tip);
    // Edges that are drawn nowhere although they are no quad diagonal.
    void hideEdge(int a, int b);

    struct Result {
        std::vector<Vec3> vertices;
        std::vector<Face> faces;
    };
    // Splits quads along the diagonal from their first corner; every edge but the quad
    // diagonals and the hidden edges is flagged visible.
    Result finish(SharedEdgeFlags shared) const;

  private:
    std::vector<Vec3> vertices_;
    std::vector<std::vector<int>> polygons_;  // removed ones are empty
    std::vector<std::array<int, 2>> hidden_;
};

// What a closed mesh must satisfy; empty when it does, else the first fault found.
std::string checkClosed(const MeshBuilder::Result& mesh);
int visibleFlagCount(const MeshBuilder::Result& mesh);

}  // namespace modelgen
