// The ray caster of the world's art: intersections, shading and the picture pass.
#include "tools/gen-world-art/scene.h"

#include <algorithm>
#include <limits>

namespace world_art {

namespace mat {
// The fields are first index, entry count, shine and pattern. first + count - 1 has to stay inside
// the colour's ramp, since shade can reach it: metal runs from 164 to 176, the last grey.
Material player() { return {pal::PLAYER, 16, 0.2, 0}; }
Material skin() { return {pal::EARTH + 7, 8, 0.1, 0}; }
Material hair() { return {pal::EARTH, 7, 0.1, 0}; }
Material cloth() { return {pal::EARTH + 3, 9, 0, 0}; }
Material wood() { return {pal::EARTH + 1, 10, 0, 0}; }
Material dark_wood() { return {pal::EARTH, 7, 0, 0}; }
Material metal() { return {pal::GREY + 4, 13, 0.9, 0}; }
Material stone() { return {pal::STONE, 16, 0.05, 0}; }
Material blocks() { return {pal::STONE + 2, 14, 0, 2}; }
Material planks() { return {pal::EARTH + 2, 10, 0, 1}; }
Material thatch() { return {pal::EARTH + 5, 11, 0, 3}; }
Material leaf() { return {pal::LEAF + 1, 11, 0, 0}; }
Material dark_leaf() { return {pal::LEAF, 8, 0, 0}; }
Material earth() { return {pal::EARTH + 2, 9, 0, 0}; }
Material nova() { return {pal::NOVA, 6, 0.8, 0}; }
Material flat(int index) { return {index, 1, 0, 0}; }
}  // namespace mat

Placement Placement::tipped(double angle, Vec pivot) const {
  const double c = std::cos(angle), s = std::sin(angle);
  Placement p = *this;
  // Both new axes come from this placement's old ones; reading p.u after writing it would spoil
  // the right angle between them. A quarter turn makes the new u the old f.
  p.u = u * c + f * s;
  p.f = f * c - u * s;
  // Keep the pivot where it was.
  p.origin = point(pivot) - p.dir(pivot);
  return p;
}

Placement Placement::rolled(double angle, Vec pivot) const {
  const double c = std::cos(angle), s = std::sin(angle);
  Placement p = *this;
  p.u = u * c + r * s;
  p.r = r * c - u * s;
  // point uses the old axes and p.dir the new ones, so p.point(pivot) lands where point(pivot)
  // was.
  p.origin = point(pivot) - p.dir(pivot);
  return p;
}

Placement Placement::turned(double angle) const {
  const double c = std::cos(angle), s = std::sin(angle);
  Placement p = *this;
  p.f = f * c + r * s;
  p.r = r * c - f * s;
  return p;
}

Placement Placement::moved(Vec local) const {
  Placement p = *this;
  p.origin = point(local);
  return p;
}

Placement facing(int facet, int facets) {
  const double pi = 3.14159265358979323846;
  // facets / 8.0 adds an eighth of a turn whatever the count: for 16 facets, facet 0 lies at 2 /
  // 16 of a turn, or 45 degrees.
  const double a = 2 * pi * (facet + facets / 8.0) / facets;
  Placement p;
  p.f = {std::cos(a), std::sin(a), 0};
  p.r = {-std::sin(a), std::cos(a), 0};
  return p;
}

// Points from the scene toward the light. z must stay above zero, because render divides by it to
// carry points down to the ground.
Vec light_direction() { return normalise({-0.8, -0.7, 1.3}); }

uint32_t hash3(int32_t a, int32_t b, int32_t c) {
  // The casts make negative coordinates wrap as unsigned numbers, where a signed product could
  // overflow.
  uint32_t h = static_cast<uint32_t>(a) * 0x8da6b343u ^ static_cast<uint32_t>(b) * 0xd8163841u ^
               static_cast<uint32_t>(c) * 0xcb1ab31fu;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return h;
}

// Uses the low 24 bits, so both 0 and 1 can come out.
double hash_unit(int32_t a, int32_t b, int32_t c) { return (hash3(a, b, c) & 0xffffff) / double(0xffffff); }

int shade(const Material& m, Vec n, Vec p) {
  const Vec l = light_direction();
  // A face turned from the light keeps 0.3; one facing it gets 1.05, which the clamp below brings
  // to 1. n must have unit length.
  double i = 0.3 + 0.75 * std::max(0.0, dot(n, l));
  if (m.pattern == 1) {  // planks: dark seams every six units of height
    // fmod keeps the sign of its first argument, so 600, a multiple of 6, is added to keep it
    // positive. z = -1 gives 5; without the shift, -1 would count as a seam.
    if (std::fmod(p.z + 600, 6.0) < 1.0) i -= 0.22;
  } else if (m.pattern == 2) {  // blocks: courses of six, joints every eleven, staggered
    // A wall whose normal is mostly along x runs along y, and the other way round.
    const double along = std::fabs(n.x) > std::fabs(n.y) ? p.y : p.x;
    const int course = static_cast<int>(std::floor(p.z / 6.0));
    const double j = std::fmod(along + (course & 1) * 5.5 + 1100, 11.0);
    // Tops and shallow slopes get no joints. At height 7, in course 1, a joint starts at 5.5,
    // halfway between those at 0 and 11 in course 0.
    if (std::fabs(n.z) < 0.7 && (std::fmod(p.z + 600, 6.0) < 1.0 || j < 1.0)) i -= 0.25;
  } else if (m.pattern == 3) {  // thatch: streaks down the slope
    const double along = p.x * 0.55 + p.y * 0.45;
    i += (hash_unit(static_cast<int>(std::floor(along / 1.5)), static_cast<int>(std::floor(p.z / 5)), 7) - 0.5) * 0.3;
  }
  if (m.shine > 0) {
    // The reverse of the viewing direction in render; the two must change together, or highlights
    // leave the mirror direction.
    const Vec view{-0.6123724356957945, 0.6123724356957945, 0.5};
    const Vec h = normalise(l + view);
    i += m.shine * std::pow(std::max(0.0, dot(n, h)), 18.0);
  }
  if (m.count <= 1) return m.first;
  // On metal an intensity of 0.3 gives lround(0.3 * 12) = 4, index 168, and 1 gives the last
  // entry, 176.
  int k = static_cast<int>(std::lround(std::clamp(i, 0.0, 1.0) * (m.count - 1)));
  return m.first + std::clamp(k, 0, m.count - 1);
}

void Scene::add(Solid s) { solids_.push_back(std::move(s)); }

void Scene::ellipsoid(Vec centre, Vec radii, const Placement& axes, const Material& m) {
  Solid s;
  s.kind = 0;
  s.a = centre;
  s.radii = radii;
  s.axes = axes;
  s.material = m;
  s.bound_centre = centre;
  s.bound_radius = std::max({radii.x, radii.y, radii.z});
  // An ellipsoid is either dropped here or kept whole; one that straddles the cut is not trimmed.
  if (centre.z - radii.z > cut_) return;
  add(std::move(s));
}

void Scene::capsule(Vec a, Vec b, double radius, const Material& m) {
  if (std::min(a.z, b.z) > cut_) return;
  if (std::max(a.z, b.z) > cut_) {  // shortened to end at the cut
    Vec& high = a.z > b.z ? a : b;
    const Vec& low = a.z > b.z ? b : a;
    // The low end is at or below the cut and the high end above it, so the divisor is above zero.
    // From z 0 to 20 with a cut at 5 the factor is 0.25.
    high = low + (high - low) * ((cut_ - low.z) / (high.z - low.z));
  }
  Solid s;
  s.kind = 1;
  s.a = a;
  s.b = b;
  s.radius = radius;
  s.material = m;
  s.bound_centre = (a + b) * 0.5;
  s.bound_radius = length(b - a) * 0.5 + radius;
  add(std::move(s));
}

// The planes must enclose a finite solid, because the bound comes from its corners and render
// looks for the solid only inside that bound. Planes with no common corner add nothing.
void Scene::convex(std::vector<std::pair<Vec, double>> planes, const Material& m, bool casts_shadow) {
  Solid s;
  s.kind = 2;
  s.planes = std::move(planes);
  s.material = m;
  s.casts_shadow = casts_shadow;
  // Bound from the vertices: intersect every three planes, keep points inside all.
  std::vector<Vec> pts;
  const auto& pl = s.planes;
  for (size_t i = 0; i < pl.size(); ++i)
    for (size_t j = i + 1; j < pl.size(); ++j)
      for (size_t k = j + 1; k < pl.size(); ++k) {
        const Vec n1 = pl[i].first, n2 = pl[j].first, n3 = pl[k].first;
        const double det = dot(n1, cross(n2, n3));
        // Parallel planes, or three that run along one direction, have no single meeting point.
        if (std::fabs(det) < 1e-9) continue;
        const Vec p = (cross(n2, n3) * pl[i].second + cross(n3, n1) * pl[j].second + cross(n1, n2) * pl[k].second) *
                      (1.0 / det);
        bool inside = true;
        // The slack is needed because p lies on three of these planes and rounding may put it just
        // outside.
        for (const auto& q : pl) inside = inside && dot(q.first, p) <= q.second + 1e-6;
        if (inside) pts.push_back(p);
      }
  if (pts.empty()) return;
  Vec c{};
  for (const Vec& p : pts) c = c + p;
  // A corner where more than three planes meet, such as a pyramid's tip, counts several times.
  // That shifts the centre, but the radius is measured from there and still reaches each corner.
  c = c * (1.0 / pts.size());
  double r = 0;
  for (const Vec& p : pts) r = std::max(r, length(p - c));
  s.bound_centre = c;
  s.bound_radius = r;
  // Added after the bound, which stays that of the uncut solid. The default cut_ of 1e9 means no
  // cut and adds no plane.
  if (cut_ < 1e8) s.planes.push_back({{0, 0, 1}, cut_});
  add(std::move(s));
}

void Scene::box(const Placement& at, Vec half, const Material& m, bool casts_shadow) {
  std::vector<std::pair<Vec, double>> planes;
  for (Vec axis_half : {Vec{1, 0, 0}, Vec{0, 1, 0}, Vec{0, 0, 1}}) {
    const Vec n = at.dir(axis_half);
    // axis_half has a single 1, so h below becomes the matching half size. An unturned box at x =
    // 10 with half.x = 3 gets x <= 13 and -x <= -7.
    const double h = axis_half.x * half.x + axis_half.y * half.y + axis_half.z * half.z;
    planes.push_back({n, dot(n, at.origin) + h});
    planes.push_back({n * -1, -dot(n, at.origin) + h});
  }
  convex(std::move(planes), m, casts_shadow);
}

void Scene::prism(const Placement& at, int sides, double r0, double r1, double height, const Material& m) {
  const double pi = 3.14159265358979323846;
  std::vector<std::pair<Vec, double>> planes;
  const Vec up = at.u;
  planes.push_back({up, dot(up, at.origin) + height});
  planes.push_back({up * -1, -dot(up, at.origin)});
  const double slope = (r0 - r1) / height;  // the side leans in by this much per unit of height
  for (int k = 0; k < sides; ++k) {
    // The half step aims each normal at the middle of a face, which puts a corner on the forward
    // axis.
    const double a = 2 * pi * (k + 0.5) / sides;
    const Vec out = at.dir({std::cos(a), std::sin(a), 0});
    // Side plane: distance r0 cos(pi/sides) at the bottom, leaning in toward the top.
    const double apothem = r0 * std::cos(pi / sides);
    // A face nears the axis by slope * cos(pi / sides) per unit of height, so this tilt keeps the
    // normal square to it. Equal radii give no tilt.
    const Vec n = normalise(out + up * (slope * std::cos(pi / sides)));
    const Vec foot = at.origin + out * apothem;
    planes.push_back({n, dot(n, foot)});
  }
  convex(std::move(planes), m);
}

void Scene::gable(const Placement& at, double half_length, double half_width, double height, const Material& m) {
  std::vector<std::pair<Vec, double>> planes;
  const Vec o = at.origin;
  planes.push_back({at.f, dot(at.f, o) + half_length});
  planes.push_back({at.f * -1, -dot(at.f, o) + half_length});
  planes.push_back({at.u * -1, -dot(at.u, o)});
  for (double side : {1.0, -1.0}) {
    // Square to the line from eave to ridge: (-half_width, height) and (height, half_width) have a
    // dot product of 0.
    const Vec n = normalise(at.r * (side * height) + at.u * half_width);
    const Vec edge = o + at.r * (side * half_width);
    planes.push_back({n, dot(n, edge)});
  }
  convex(std::move(planes), m);
}

// d must have unit length, which the capsule arithmetic relies on. Callers accept only results
// above 0, and normal has a meaning only for those.
double Scene::hit(const Solid& s, Vec o, Vec d, Vec& normal) {
  if (s.kind == 0) {
    const Vec oc = o - s.a;
    // Dividing by the radii turns the ellipsoid into a unit sphere. dl is not normalised, so t
    // still measures distance along the original ray.
    const Vec po{dot(oc, s.axes.f) / s.radii.x, dot(oc, s.axes.r) / s.radii.y, dot(oc, s.axes.u) / s.radii.z};
    const Vec dl{dot(d, s.axes.f) / s.radii.x, dot(d, s.axes.r) / s.radii.y, dot(d, s.axes.u) / s.radii.z};
    const double a = dot(dl, dl), b = dot(po, dl), c = dot(po, po) - 1;
    const double disc = b * b - a * c;
    if (disc < 0) return -1;
    const double t = (-b - std::sqrt(disc)) / a;
    const Vec pl = po + dl * t;
    // The second division by the radii gives the true surface normal; pl alone would do only for a
    // sphere.
    normal = normalise(s.axes.dir({pl.x / s.radii.x, pl.y / s.radii.y, pl.z / s.radii.z}));
    return t;
  }
  if (s.kind == 1) {
    const Vec ba = s.b - s.a, oa = o - s.a;
    const double baba = dot(ba, ba), bard = dot(ba, d), baoa = dot(ba, oa), rdoa = dot(d, oa), oaoa = dot(oa, oa);
    const double a = baba - bard * bard;
    double t = -1;
    // a is near 0 when the ray runs along the capsule's axis, and then only the end caps can be
    // hit.
    if (a > 1e-9) {
      const double b = baba * rdoa - baoa * bard;
      const double c = baba * oaoa - baoa * baoa - s.radius * s.radius * baba;
      const double h = b * b - a * c;
      if (h < 0) return -1;
      t = (-b - std::sqrt(h)) / a;
      const double y = baoa + t * bard;
      // y runs from 0 at s.a to baba at s.b. Outside that range the hit is on the endless cylinder
      // beyond the ends, so the caps are tried instead.
      if (y <= 0 || y >= baba) t = -1;
    }
    if (t < 0) {  // the end caps
      double best = -1;
      for (const Vec& end : {s.a, s.b}) {
        const Vec oc = o - end;
        const double b = dot(d, oc), c = dot(oc, oc) - s.radius * s.radius, h = b * b - c;
        if (h < 0) continue;
        const double tc = -b - std::sqrt(h);
        if (tc > 0 && (best < 0 || tc < best)) best = tc;
      }
      t = best;
      if (t < 0) return -1;
    }
    const Vec p = o + d * t, pa = p - s.a;
    const double k = std::clamp(dot(pa, ba) / baba, 0.0, 1.0);
    normal = normalise(pa - ba * k);
    return t;
  }
  // The ray is inside the solid between the last plane it enters and the first it leaves; if those
  // cross over, it misses.
  double enter = -std::numeric_limits<double>::infinity(), leave = std::numeric_limits<double>::infinity();
  Vec n_enter{0, 0, 1};
  for (const auto& [n, dist] : s.planes) {
    const double denom = dot(n, d), gap = dist - dot(n, o);
    if (std::fabs(denom) < 1e-12) {
      if (gap < 0) return -1;
      continue;
    }
    const double t = gap / denom;
    if (denom < 0) {
      if (t > enter) {
        enter = t;
        n_enter = n;
      }
    } else {
      leave = std::min(leave, t);
    }
    if (enter > leave) return -1;
  }
  normal = n_enter;
  return enter;
}

Scene::Picture Scene::render(const Options& options) const {
  Picture out;
  if (solids_.empty()) return out;
  // project sends v to (0, 0) up to rounding, so the points of one ray share a pixel.
  const Vec v{0.6123724356957945, -0.6123724356957945, -0.5};  // the viewing direction
  const Vec l = light_direction();
  struct Rect {
    double x0, y0, x1, y1;
  };
  std::vector<Rect> rects, shadow_rects;
  double minx = 1e9, miny = 1e9, maxx = -1e9, maxy = -1e9;
  for (const Solid& s : solids_) {
    double cx, cy;
    project(s.bound_centre, cx, cy);
    const double r = s.bound_radius + 1.5;
    rects.push_back({cx - r, cy - r, cx + r, cy + r});
    // The shadow of the bound: its centre carried down to the ground along the light.
    const Vec g = s.bound_centre - l * (std::max(0.0, s.bound_centre.z) / l.z);
    double gx, gy;
    project(g, gx, gy);
    // A sphere's shadow on the ground stretches by 1 / l.z, about 1.29, so 1.9 leaves a margin.
    const double rs = s.bound_radius * 1.9 + 1.5;
    shadow_rects.push_back({gx - rs, gy - rs, gx + rs, gy + rs});
    minx = std::min({minx, cx - r, options.shadow ? gx - rs : 1e9});
    miny = std::min({miny, cy - r, options.shadow ? gy - rs : 1e9});
    maxx = std::max({maxx, cx + r, options.shadow ? gx + rs : -1e9});
    maxy = std::max({maxy, cy + r, options.shadow ? gy + rs : -1e9});
  }
  // The two extra pixels on each side leave room for the outline ring.
  const int x0 = static_cast<int>(std::floor(minx)) - 2, y0 = static_cast<int>(std::floor(miny)) - 2;
  const int w = static_cast<int>(std::ceil(maxx)) + 2 - x0, h = static_cast<int>(std::ceil(maxy)) + 2 - y0;
  std::vector<uint8_t> px(static_cast<size_t>(w) * h, pal::CLEAR);
  // The solids whose box (or shadow box) reaches each row, so a pixel tries only those.
  std::vector<std::vector<int>> row_solids(h), row_shadows(h);
  for (size_t i = 0; i < solids_.size(); ++i) {
    auto bin = [&](const Rect& r, std::vector<std::vector<int>>& rows) {
      const int first = std::max(0, static_cast<int>(std::floor(r.y0)) - y0 - 1);
      const int last = std::min(h - 1, static_cast<int>(std::ceil(r.y1)) - y0 + 1);
      for (int y = first; y <= last; ++y) rows[y].push_back(static_cast<int>(i));
    };
    bin(rects[i], row_solids);
    if (solids_[i].casts_shadow) bin(shadow_rects[i], row_shadows);
  }
  // Whether a point lies in the shadow of a solid other than the one it is on.
  auto in_shadow = [&](Vec point, int except) {
    double px_, py_;
    // The shadow boxes are laid out on the ground, so the point is first slid down along the
    // light; where it lands picks the row and boxes to try.
    project(point - l * (point.z / l.z), px_, py_);
    const int row = static_cast<int>(std::floor(py_)) - y0;
    if (row < 0 || row >= h) return false;
    const Vec so = point + l * 2000, sd = l * -1;
    for (int i : row_shadows[row]) {
      const Rect& r = shadow_rects[i];
      if (i == except || px_ < r.x0 || px_ > r.x1 || py_ < r.y0 || py_ > r.y1) continue;
      Vec n;
      const double t = hit(solids_[i], so, sd, n);
      // The point itself is at t = 2000. Stopping at 1999 ignores surfaces within one unit of it
      // and those beyond it.
      if (t > 0 && t < 1999.0) return true;
    }
    return false;
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double sx = x0 + x + 0.5, sy = y0 + y + 0.5;
      // Undoes project for z = 0: gx is x + y and gy is y - x. sx = 7.07 with sy = 0 gives 10 and
      // 0, the ground point (5, 5).
      const double gx = sx / 0.70710678118654752, gy = sy / 0.35355339059327376;
      const Vec ground{(gx - gy) / 2, (gx + gy) / 2, 0};
      const Vec origin = ground - v * 2000;
      double best = 1e18;
      int colour = pal::CLEAR, hit_solid = -1;
      if (!options.shadow_only) {
        for (int i : row_solids[y]) {
          const Rect& r = rects[i];
          if (sx < r.x0 || sx > r.x1 || sy < r.y0 || sy > r.y1) continue;
          Vec n;
          const double t = hit(solids_[i], origin, v, n);
          if (t > 0 && t < best) {
            best = t;
            hit_solid = i;
            colour = shade(solids_[i].material, n, origin + v * t);
          }
        }
      }
      // Ground pieces of the picture (a building's trodden pad) take the shade of what
      // stands on them, as darker ground: the shadow pixels proper fall on the map.
      if (hit_solid >= 0 && !solids_[hit_solid].casts_shadow && options.shadow &&
          in_shadow(origin + v * best, hit_solid)) {
        const Material& m = solids_[hit_solid].material;
        // The limit at m.first keeps the darkened index from slipping into another colour's ramp.
        colour = std::max(m.first, colour - 3);
      }
      // Only a pixel with nothing drawn takes the shadow marker, so solids hide the shadow behind
      // them. -1 excludes no solid.
      if (colour == pal::CLEAR && options.shadow && in_shadow(ground, -1)) colour = pal::SHADOW;
      px[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(colour);
    }
  if (options.outline) {
    // Neighbours are read from the copy; in px a fresh outline pixel would count as solid and the
    // ring would spread.
    std::vector<uint8_t> copy = px;
    auto solid = [&](int x, int y) {
      if (x < 0 || y < 0 || x >= w || y >= h) return false;
      const uint8_t c = copy[static_cast<size_t>(y) * w + x];
      return c != pal::CLEAR && c != pal::SHADOW;
    };
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint8_t c = copy[static_cast<size_t>(y) * w + x];
        if ((c == pal::CLEAR || c == pal::SHADOW) &&
            (solid(x - 1, y) || solid(x + 1, y) || solid(x, y - 1) || solid(x, y + 1)))
          px[static_cast<size_t>(y) * w + x] = pal::OUTLINE;
      }
  }
  // Crop to what was drawn; an empty picture keeps one clear pixel at the hot spot.
  int cx0 = w, cy0 = h, cx1 = -1, cy1 = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (px[static_cast<size_t>(y) * w + x] != pal::CLEAR) {
        cx0 = std::min(cx0, x);
        cy0 = std::min(cy0, y);
        cx1 = std::max(cx1, x);
        cy1 = std::max(cy1, y);
      }
  // cx1 is still -1 when no pixel was set, and the hot spot then keeps its default of 0, 0.
  if (cx1 < 0) {
    out.width = out.height = 1;
    out.px.assign(1, pal::CLEAR);
    return out;
  }
  out.width = cx1 - cx0 + 1;
  out.height = cy1 - cy0 + 1;
  // Column 0 of px is screen x0 and the crop starts cx0 further on: x0 = -20 with cx0 = 3 puts the
  // origin at 17. It may fall outside the picture.
  out.hot_x = -(x0 + cx0);
  out.hot_y = -(y0 + cy0);
  out.px.resize(static_cast<size_t>(out.width) * out.height);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x)
      out.px[static_cast<size_t>(y) * out.width + x] = px[static_cast<size_t>(y + cy0) * w + x + cx0];
  return out;
}

}  // namespace world_art
