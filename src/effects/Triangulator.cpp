#include "effects/Triangulator.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace Tindra::Klondike {

namespace {

float Cross(Host::Vec2 o, Host::Vec2 a, Host::Vec2 b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

float SignedArea(const std::vector<Host::Vec2>& p)
{
    float area = 0;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
        area += p[j].x * p[i].y - p[i].x * p[j].y;
    return area * 0.5f;
}

// Inside or on the edge of the counter-clockwise triangle abc.
bool InTriangle(Host::Vec2 p, Host::Vec2 a, Host::Vec2 b, Host::Vec2 c)
{
    return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}

} // namespace

std::vector<int> Triangulator::Triangulate(const std::vector<Host::Vec2>& points) const
{
    std::vector<int> triangles;
    const int n = int(points.size());
    if (n < 3)
        return triangles;

    // Walk the polygon counter-clockwise whatever its stored winding.
    std::vector<int> ring(static_cast<size_t>(n));
    std::iota(ring.begin(), ring.end(), 0);
    if (SignedArea(points) < 0)
        std::reverse(ring.begin(), ring.end());

    triangles.reserve(size_t(n - 2) * 3);
    size_t i = 0;
    size_t sinceLastEar = 0;
    while (ring.size() > 3) {
        const size_t m = ring.size();
        const int a = ring[(i + m - 1) % m], b = ring[i % m], c = ring[(i + 1) % m];
        bool ear = Cross(points[size_t(a)], points[size_t(b)], points[size_t(c)]) > 0;
        for (size_t k = 0; ear && k < m; ++k) {
            const int q = ring[k];
            if (q == a || q == b || q == c)
                continue;
            // A point sitting exactly on a vertex of the ear (a repeated point) does not block it.
            const Host::Vec2 p = points[size_t(q)];
            if ((p == points[size_t(a)]) || (p == points[size_t(b)]) || (p == points[size_t(c)]))
                continue;
            ear = !InTriangle(p, points[size_t(a)], points[size_t(b)], points[size_t(c)]);
        }
        if (ear || sinceLastEar >= m) {
            // After a full lap without an ear (collinear or crossing points) clip anyway, so the loop ends.
            if (ear || Cross(points[size_t(a)], points[size_t(b)], points[size_t(c)]) != 0)
                triangles.insert(triangles.end(), {a, b, c});
            ring.erase(ring.begin() + std::ptrdiff_t(i % m));
            sinceLastEar = 0;
            if (i >= ring.size())
                i = 0;
            continue;
        }
        i = (i + 1) % m;
        ++sinceLastEar;
    }
    if (Cross(points[size_t(ring[0])], points[size_t(ring[1])], points[size_t(ring[2])]) != 0)
        triangles.insert(triangles.end(), {ring[0], ring[1], ring[2]});
    return triangles;
}

} // namespace Tindra::Klondike
