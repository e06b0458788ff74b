/*
 * Checks a polygon outline and splits it into convex pieces small enough for Box2D. SetPoints runs
 * Decompose, which cleans and validates the points, turns them counter-clockwise, cuts ears into
 * triangles and merges these back into larger convex pieces. BuildShapes then emits one polygon
 * per piece, while OverlapPoint tests the stored outline instead. IsConvex and InTriangle hold
 * only for counter-clockwise input, so Decompose must fix the winding before it uses them.
 */
#include "framework/physics/PolygonCollider2D.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "framework/physics/PhysicsInternal.h"
#include "framework/physics/PhysicsWorld.h"

namespace fw {

namespace {

// Twice the signed area of triangle o, a, b: positive when b lies left of the line from o to a.
// For (0,0), (1,0), (0,1) it is 1.
float Cross(Vec2 o, Vec2 a, Vec2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Shoelace sum, positive for counter-clockwise order; the modulo closes the last edge back to the
// first point.
float SignedArea(const std::vector<Vec2>& p) {
    float a = 0.f;
    for (std::size_t i = 0, n = p.size(); i < n; ++i) {
        const Vec2& u = p[i];
        const Vec2& v = p[(i + 1) % n];
        a += u.x * v.y - v.x * u.y;
    }
    return a * 0.5f;
}

// Proper or touching intersection of segments ab and cd.
bool SegmentsIntersect(Vec2 a, Vec2 b, Vec2 c, Vec2 d, float eps) {
    // d1 and d2 tell on which side of cd the points a and b lie, d3 and d4 on which side of ab the
    // points c and d lie. Opposite signs in both pairs mean a proper crossing.
    float d1 = Cross(c, d, a), d2 = Cross(c, d, b), d3 = Cross(a, b, c), d4 = Cross(a, b, d);
    if (((d1 > eps && d2 < -eps) || (d1 < -eps && d2 > eps)) &&
        ((d3 > eps && d4 < -eps) || (d3 < -eps && d4 > eps))) {
        return true;
    }
    // A near-zero cross product only puts r on the infinite line through p and q; the bounding box
    // test limits that to the segment itself.
    auto onSegment = [eps](Vec2 p, Vec2 q, Vec2 r, float cr) {
        return std::fabs(cr) <= eps && std::min(p.x, q.x) - 1e-6f <= r.x &&
               r.x <= std::max(p.x, q.x) + 1e-6f && std::min(p.y, q.y) - 1e-6f <= r.y &&
               r.y <= std::max(p.y, q.y) + 1e-6f;
    };
    return onSegment(c, d, a, d1) || onSegment(c, d, b, d2) || onSegment(a, b, c, d3) ||
           onSegment(a, b, d, d4);
}

// Drops vertices that lie on the line through their neighbours.
void RemoveCollinear(std::vector<Vec2>& p, float eps) {
    bool changed = true;
    while (changed && p.size() > 3) {
        changed = false;
        // The scan restarts after each erase, because the references into p are then stale and the
        // neighbours have changed. Three vertices are the floor, so a triangle is left alone.
        for (std::size_t i = 0; i < p.size() && p.size() > 3; ++i) {
            const Vec2& prev = p[(i + p.size() - 1) % p.size()];
            const Vec2& next = p[(i + 1) % p.size()];
            if (std::fabs(Cross(prev, p[i], next)) <= eps) {
                p.erase(p.begin() + static_cast<long>(i));
                changed = true;
                break;
            }
        }
    }
}

bool IsConvex(const std::vector<Vec2>& p, float eps) {
    for (std::size_t i = 0, n = p.size(); i < n; ++i) {
        // Needs counter-clockwise order, where a negative cross product is a right turn. Flat
        // corners within eps still pass.
        if (Cross(p[i], p[(i + 1) % n], p[(i + 2) % n]) < -eps) {
            return false;
        }
    }
    return true;
}

// Needs a, b, c counter-clockwise. Points on an edge, or outside it within eps, count as inside.
bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c, float eps) {
    return Cross(a, b, p) >= -eps && Cross(b, c, p) >= -eps && Cross(c, a, p) >= -eps;
}

}  // namespace

std::vector<std::vector<Vec2>> PolygonCollider2D::Decompose(std::span<const Vec2> outline,
                                                            int maxVertices) {
    if (maxVertices < 3) {
        throw std::invalid_argument("polygon collider: pieces need at least 3 vertices");
    }
    // Clean: drop repeated points (including a closing copy of the first).
    std::vector<Vec2> p;
    for (const Vec2& v : outline) {
        if (!std::isfinite(v.x) || !std::isfinite(v.y)) {
            throw std::invalid_argument("polygon collider: a point is not a finite number");
        }
        // The limit is a squared length, so points within 1e-6 of the last kept one are dropped.
        // Only consecutive points are compared here.
        if (p.empty() || (v - p.back()).SqrLength() > 1e-12f) {
            p.push_back(v);
        }
    }
    // A loop, since after one pop the new last point may also coincide with the first.
    while (p.size() > 1 && (p.front() - p.back()).SqrLength() <= 1e-12f) {
        p.pop_back();
    }
    if (p.size() < 3) {
        throw std::invalid_argument("polygon collider: needs at least 3 distinct points, got " +
                                    std::to_string(p.size()));
    }
    Vec2 lo = p[0], hi = p[0];
    for (const Vec2& v : p) {
        lo = {std::min(lo.x, v.x), std::min(lo.y, v.y)};
        hi = {std::max(hi.x, v.x), std::max(hi.y, v.y)};
    }
    float extent = std::max(hi.x - lo.x, hi.y - lo.y);
    // Cross products grow with the square of the size, hence the squared extent: an outline 2 wide
    // and 1 high gets eps 4e-6.
    float eps = extent * extent * 1e-6f;  // cross-product tolerance, scaled to the outline
    float area = SignedArea(p);
    // A bow-tie whose two lobes are equal also ends here, as their signed areas cancel out before
    // the crossing test is reached.
    if (std::fabs(area) <= eps) {
        throw std::invalid_argument("polygon collider: the points enclose no area");
    }
    // Everything below assumes counter-clockwise order. The edge numbers in the crossing message
    // count in the cleaned and possibly reversed list, not in the caller's.
    if (area < 0.f) {
        std::reverse(p.begin(), p.end());
    }
    const std::size_t n = p.size();
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            // Adjacent edges share a vertex and would be reported as touching. The last edge is
            // adjacent to edge 0 through the wrap.
            bool adjacent = j == i + 1 || (i == 0 && j == n - 1);
            if (adjacent) {
                continue;
            }
            if (SegmentsIntersect(p[i], p[(i + 1) % n], p[j], p[(j + 1) % n], eps)) {
                throw std::invalid_argument("polygon collider: edges " + std::to_string(i) +
                                            " and " + std::to_string(j) + " cross each other");
            }
        }
    }
    // Flat vertices would use up the vertex limit for nothing: an octagon with an extra point in
    // the middle of one side counts 8 here, not 9.
    RemoveCollinear(p, eps);
    if (IsConvex(p, eps) && static_cast<int>(p.size()) <= maxVertices) {
        return {p};
    }

    // Ear clipping into triangles (indices into p).
    std::vector<std::vector<int>> pieces;
    // The ring holds the part of the polygon not yet cut off, as indices into p in
    // counter-clockwise order.
    std::vector<int> ring(p.size());
    for (std::size_t i = 0; i < ring.size(); ++i) {
        ring[i] = static_cast<int>(i);
    }
    while (ring.size() > 3) {
        bool clipped = false;
        for (std::size_t i = 0; i < ring.size(); ++i) {
            int a = ring[(i + ring.size() - 1) % ring.size()];
            int b = ring[i];
            int c = ring[(i + 1) % ring.size()];
            if (Cross(p[a], p[b], p[c]) <= eps) {
                continue;  // reflex or flat corner
            }
            bool empty = true;
            for (int k : ring) {
                // An ear may be cut only if no other remaining vertex lies in it; one on its
                // border blocks it too, as InTriangle includes the edges.
                if (k != a && k != b && k != c && InTriangle(p[k], p[a], p[b], p[c], eps)) {
                    empty = false;
                    break;
                }
            }
            if (!empty) {
                continue;
            }
            // Cutting b makes a-c an edge of the remaining ring. With the final three, n vertices
            // give n - 2 triangles, so an L shape of 6 gives 4.
            pieces.push_back({a, b, c});
            ring.erase(ring.begin() + static_cast<long>(i));
            clipped = true;
            break;
        }
        // Each pass cuts one ear or throws, so the loop cannot run forever.
        if (!clipped) {
            throw std::invalid_argument("polygon collider: the outline could not be split");
        }
    }
    pieces.push_back(ring);

    // Hertel-Mehlhorn: merge neighbouring pieces across their shared diagonal while the union
    // stays convex and small enough.
    auto toPoints = [&p](const std::vector<int>& idx) {
        std::vector<Vec2> out;
        out.reserve(idx.size());
        for (int k : idx) {
            out.push_back(p[static_cast<std::size_t>(k)]);
        }
        return out;
    };
    bool merged = true;
    // Each merge removes one piece, which bounds the loop. The merged flag also ends all the inner
    // loops at once, because P and Q no longer refer to valid pieces after the erase.
    while (merged) {
        merged = false;
        for (std::size_t i = 0; i < pieces.size() && !merged; ++i) {
            for (std::size_t j = i + 1; j < pieces.size() && !merged; ++j) {
                const std::vector<int>& P = pieces[i];
                const std::vector<int>& Q = pieces[j];
                for (std::size_t e = 0; e < P.size() && !merged; ++e) {
                    // Two counter-clockwise neighbours walk their shared edge in opposite
                    // directions. With P = {0,1,2} and Q = {0,2,3}, the edge 2 -> 0 of P matches 0
                    // -> 2 in Q, and the union is {0,1,2,3}.
                    int u = P[e], v = P[(e + 1) % P.size()];
                    // Q must hold the edge v -> u.
                    auto qv = std::find(Q.begin(), Q.end(), v);
                    if (qv == Q.end()) {
                        continue;
                    }
                    std::size_t qi = static_cast<std::size_t>(qv - Q.begin());
                    if (Q[(qi + 1) % Q.size()] != u) {
                        continue;
                    }
                    // Union: P from v round to u, then Q from after u round to before v.
                    std::vector<int> uni;
                    for (std::size_t k = 0; k < P.size(); ++k) {
                        uni.push_back(P[(e + 1 + k) % P.size()]);
                    }
                    // Starts at 2 because Q's entries at qi and qi + 1 are v and u, which P has
                    // already supplied.
                    for (std::size_t k = 2; k < Q.size(); ++k) {
                        uni.push_back(Q[(qi + k) % Q.size()]);
                    }
                    std::vector<Vec2> pts = toPoints(uni);
                    if (!IsConvex(pts, eps)) {
                        continue;
                    }
                    // Drop collinear junction vertices before counting.
                    std::vector<int> kept;
                    for (std::size_t k = 0; k < uni.size(); ++k) {
                        Vec2 a =
                            p[static_cast<std::size_t>(uni[(k + uni.size() - 1) % uni.size()])];
                        Vec2 b = p[static_cast<std::size_t>(uni[k])];
                        Vec2 c = p[static_cast<std::size_t>(uni[(k + 1) % uni.size()])];
                        if (std::fabs(Cross(a, b, c)) > eps) {
                            kept.push_back(uni[k]);
                        }
                    }
                    // A union has P + Q - 2 vertices before flat ones are dropped: with a limit of
                    // 8, two pieces of 5 fit, while 6 and 5 give 9 and need a flat corner to fit.
                    if (static_cast<int>(kept.size()) > maxVertices || kept.size() < 3) {
                        continue;
                    }
                    pieces[i] = std::move(kept);
                    // j is greater than i, so the erase does not shift the piece just stored.
                    pieces.erase(pieces.begin() + static_cast<long>(j));
                    merged = true;
                }
            }
        }
    }
    std::vector<std::vector<Vec2>> out;
    out.reserve(pieces.size());
    for (const auto& piece : pieces) {
        out.push_back(toPoints(piece));
    }
    return out;
}

PolygonCollider2D::PolygonCollider2D(const PolygonCollider2DDef& def) : Collider2D(def) {
    if (def.points.empty()) {
        SetPoints({{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}});
    } else {
        SetPoints(def.points);
    }
}

void PolygonCollider2D::SetPoints(std::vector<Vec2> points) {
    // Runs before any member changes, so a throw leaves the old shape whole. The outline is then
    // stored as given, with its own winding and repeated points.
    auto pieces = Decompose(points, b2_maxPolygonVertices);
    m_Points = std::move(points);
    m_Pieces = std::move(pieces);
    ShapeChanged();
}

bool PolygonCollider2D::OverlapPoint(Vec2 worldPoint) const {
    const Node* node = GetNode();
    if (!node) {
        return false;
    }
    // Takes the point into node space and removes the offset, the reverse of what BuildShapes does
    // to the pieces. Using the outline lets one test cover concave shapes.
    return PhysicsWorld::PointInPolygon(node->WorldToLocal(worldPoint) - Offset(), m_Points);
}

void PolygonCollider2D::BuildShapes(const detail::ShapeXf& xf,
                                    std::vector<detail::ShapeData>& out) const {
    for (const auto& piece : m_Pieces) {
        detail::ShapeData& s = out.emplace_back();
        s.type = detail::ShapeData::Type::Polygon;
        // Stays within b2_maxPolygonVertices, the limit SetPoints gave to Decompose.
        s.count = static_cast<int>(piece.size());
        for (int i = 0; i < s.count; ++i) {
            // The offset is in node space, so it is added before the transform and is transformed
            // with the points.
            s.points[i] = xf.Apply(piece[static_cast<std::size_t>(i)] + Offset());
        }
    }
}

}  // namespace fw
