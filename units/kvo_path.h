// A shared list of waypoints, registered with the world by id: the least the world's path
// registry needs until the path finder arrives.
#pragma once

#include <cstdint>
#include <vector>

class KVO_Path {
 public:
  KVO_Path(int32_t path_id, uint32_t stamp) : id(path_id), time_stamp(stamp) {}
  int32_t id;
  uint32_t time_stamp;   // world time at creation
  int32_t references = 0;
  struct Waypoint {
    float x, y, z;
  };
  std::vector<Waypoint> waypoints;
  // The world's registry ring.
  KVO_Path* prev = this;
  KVO_Path* next = this;
};
