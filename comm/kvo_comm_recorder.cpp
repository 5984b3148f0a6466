// The command recorder (see the header): records appended to a recorded saved game, read
// back with every length and position checked against the file.
#include "comm/kvo_comm_recorder.h"

#include <algorithm>
#include <cstring>

#include "app/core/compressed_stream.h"
#include "app/core/file_handles.h"
#include "comm/kvo_mp_saved_games.h"

// Appends a log of commands, world steps, views, notices and checkpoints to a saved game, and
// plays it back. The file's first two numbers give the places of the log header and the first
// snapshot block; each block names its end and the next block. Writers pass their bodies to
// write_record, readers start at begin_read, and both sides count world steps down to the same
// checkpoints. One file handle serves recording and replay, so opening either closes the other
// first. Its position is the place in the log, so a look elsewhere must put it back.
KVO_Comm_Recorder* the_comm_recorder = nullptr;
int32_t recording_failed = 0;

KVO_Comm_Recorder& program_recorder() {
  static KVO_Comm_Recorder recorder;
  return recorder;
}

namespace {

// Little-endian whatever the machine; the shifts work on the unsigned value because shifting a
// negative one is not portable.
void put32(uint8_t* p, int32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(uint32_t(v) >> (8 * i));
}
int32_t get32(const uint8_t* p) {
  return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}
void putf(uint8_t* p, float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  put32(p, int32_t(u));
}
float getf(const uint8_t* p) {
  const uint32_t u = uint32_t(get32(p));
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

// Snapshot chains are read with the file's length as their bound: a chain longer than the
// file has bytes for blocks is a loop.
constexpr int32_t MIN_BLOCK = 8;

}  // namespace

KVO_Comm_Recorder::~KVO_Comm_Recorder() {
  // No header is finished here: a recording still open keeps its negative position and is read
  // later as one never closed.
  if (handle >= 0) file_close(handle);
}

// ---- recording ----------------------------------------------------------------------------------

int KVO_Comm_Recorder::open_recording(const std::string& file, int32_t mp, int32_t player, int32_t visibility,
                                      bool seq) {
  close();
  handle = file_open(file, file_read_write | file_binary);
  if (handle < 0) return 0;
  path = file;
  const int64_t end = file_seek(handle, 0, file_seek_end);
  // The first eight bytes hold the two positions, so a shorter file cannot take a log. The upper
  // limit leaves room for the header while positions still fit 32 bits.
  if (end < MIN_BLOCK || end > INT32_MAX - 64) {
    file_close(handle);
    handle = -1;
    return 0;
  }
  header_position = int32_t(end);
  version = VERSION;
  multiplayer = mp;
  recorded_player = player;
  map_visibility = visibility;
  sequence = seq ? 1 : 0;
  checkpoint_interval = CHECKPOINT_INTERVAL;
  steps_to_checkpoint = CHECKPOINT_INTERVAL;
  count = 0;
  snapshot_list.clear();
  snapshot_index = -1;
  current_snapshot = previous_snapshot = next_snapshot = 0;
  uint8_t header[HEADER_FIELDS * 4];
  const int32_t fields[HEADER_FIELDS] = {VERSION, CHECKPOINT_INTERVAL, mp, player, visibility, sequence, 0};
  for (int i = 0; i < HEADER_FIELDS; ++i) put32(header + 4 * i, fields[i]);
  // Set before the first write, because fail_recording closes the file only while recording is on.
  recording = 1;
  // -H at once: a program that dies leaves a recording that can still be found and read.
  if (!write_at(0, -header_position) || file_seek(handle, end, file_seek_set) != end ||
      file_write(handle, header, sizeof header) != int(sizeof header)) {
    fail_recording();
    return 0;
  }
  log_length = int64_t(end) + int64_t(sizeof header);
  return 1;
}

// Patches one number and returns to where the file stood, so it can be called between appended
// records.
bool KVO_Comm_Recorder::write_at(int64_t position, int32_t value) {
  uint8_t b[4];
  put32(b, value);
  const int64_t back = file_tell(handle);
  if (file_seek(handle, position, file_seek_set) != position || file_write(handle, b, 4) != 4) return false;
  return back < 0 || file_seek(handle, back, file_seek_set) == back;
}

void KVO_Comm_Recorder::finish_header() {
  const int64_t back = file_tell(handle);
  const int64_t end = file_seek(handle, 0, file_seek_end);
  const int64_t records = int64_t(header_position) + HEADER_FIELDS * 4;
  // The length goes in before the position turns positive: stopped between the two, the recording
  // still reads as unclosed. If the end does not fit 32 bits the length stays 0, which open_replay
  // takes as not known.
  if (end >= records && end <= INT32_MAX) write_at(header_position + 24, int32_t(end - records));
  write_at(0, header_position);
  if (back >= 0) file_seek(handle, back, file_seek_set);
}

void KVO_Comm_Recorder::close_recording() {
  if (handle >= 0 && recording > 0) {
    finish_header();
    file_close(handle);
    handle = -1;
  }
  recording = 0;
}

void KVO_Comm_Recorder::fail_recording() { close_recording(); }

void KVO_Comm_Recorder::close() {
  if (recording > 0) close_recording();
  if (replaying > 0 || handle >= 0) close_replay();
  count = 0;
  multiplayer = 0;
  snapshot_list.clear();
  snapshot_index = -1;
  current_snapshot = previous_snapshot = next_snapshot = 0;
}

// Gives 1 when the record is written, NOT_RECORDING when there is nothing to write to, and 0 or
// the negative file result on failure, which also ends the recording.
int KVO_Comm_Recorder::write_record(int32_t kind, const void* body, uint32_t size) {
  if (recording <= 0 || handle < 0) return NOT_RECORDING;
  std::vector<uint8_t> r(5 + size_t(size));
  put32(r.data(), kind);
  size_t at = 4;
  // One byte that starts at 1 after opening and wraps from 255 to 0; begin_read expects the same
  // run.
  if (sequence) r[at++] = ++count;
  if (size) std::memcpy(r.data() + at, body, size);
  r.resize(at + size);
  const int n = file_write(handle, r.data(), uint32_t(r.size()));
  if (n != int(r.size())) {
    fail_recording();
    return n < 0 ? n : 0;
  }
  return 1;
}

int KVO_Comm_Recorder::write_command(const uint8_t* bytes, int32_t length, int32_t world_time) {
  if (recording <= 0) return NOT_RECORDING;
  if (!bytes || length <= 0 || length > MAX_COMMAND) return 0;
  // Length, bytes, world time: a 10 byte command makes an 18 byte body. The limits above are those
  // read_command enforces.
  std::vector<uint8_t> b(size_t(length) + 8);
  put32(b.data(), length);
  std::memcpy(b.data() + 4, bytes, size_t(length));
  put32(b.data() + 4 + length, world_time);
  return write_record(1, b.data(), uint32_t(b.size()));
}

int KVO_Comm_Recorder::write_world_step(uint32_t step) {
  uint8_t b[4];
  put32(b, int32_t(step));
  const int r = write_record(2, b, 4);
  if (r != 1) return r;
  // read_world_step counts down the same way, so a checkpoint follows the same step on both sides.
  // With 3 left, the third step from here writes one and the count starts again.
  if (--steps_to_checkpoint > 0) return 1;
  steps_to_checkpoint = checkpoint_interval;
  return write_checkpoint();
}

int KVO_Comm_Recorder::write_checkpoint() {
  int32_t sums[3] = {};
  uint32_t t = 0;
  if (world.state) world.state(sums, t);
  uint8_t b[24];
  const int32_t digest = world.digest ? world.digest() : 0;
  // The first field says whether the fifth is a real digest; read_checkpoint compares digests only
  // then.
  const int32_t v[6] = {world.digest ? CHECKPOINT_WITH_DIGEST : 0, sums[0], sums[1], sums[2], digest, int32_t(t)};
  for (int i = 0; i < 6; ++i) put32(b + 4 * i, v[i]);
  return write_record(0, b, sizeof b);
}

int KVO_Comm_Recorder::write_view(float x, float y, int32_t player) {
  uint8_t b[12];
  putf(b, x);
  putf(b + 4, y);
  put32(b + 8, player);
  return write_record(3, b, sizeof b);
}

int KVO_Comm_Recorder::write_notice(const char* text, int32_t value) {
  if (recording <= 0) return NOT_RECORDING;
  if (!text) return 0;
  // Cut so that text and closing zero fit MAX_NOTICE, the most read_notice accepts. "abc" is
  // stored with length 4.
  const size_t n = std::min<size_t>(std::strlen(text), MAX_NOTICE - 1);
  std::vector<uint8_t> b(8 + n + 1, 0);
  put32(b.data(), value);
  put32(b.data() + 4, int32_t(n + 1));
  std::memcpy(b.data() + 8, text, n);
  return write_record(4, b.data(), uint32_t(b.size()));
}

int KVO_Comm_Recorder::write_snapshot() {
  if (recording <= 0 || handle < 0 || !world.save_to_stream) return NOT_RECORDING;
  const int64_t end = file_seek(handle, 0, file_seek_end);
  // The link to the new block goes into the current block's next field, or at byte 4 of the file
  // when there is no block yet.
  if (end < 0 || end > INT32_MAX - 64 || !write_at(current_snapshot ? current_snapshot + 4 : 4, int32_t(end))) {
    fail_recording();
    return 0;
  }
  const int32_t a = int32_t(end);
  // The block goes through the compressed stream, which owns the file while it writes.
  file_close(handle);
  handle = -1;
  stream_write_failed = 0;
  const int h = compressed_stream::open_write(path, file_write_only | file_binary);
  bool ok = h >= 0 && file_seek(h, a, file_seek_set) == a;
  if (ok) world.save_to_stream(h);
  // No result of save_to_stream is looked at, so failures show up through this close and through
  // stream_write_failed, which was cleared beforehand.
  if (h >= 0 && compressed_stream::close(h) != 0) ok = false;
  if (stream_write_failed) ok = false;
  handle = file_open(path, file_read_write | file_binary);
  if (!ok || handle < 0) {
    fail_recording();
    return 0;
  }
  const int64_t r = file_seek(handle, 0, file_seek_end);
  // The block's two leading fields are set last: its end, and 0 for no next block. An end at or
  // before the start means nothing was written.
  if (r <= a || r > INT32_MAX || !write_at(a, int32_t(r)) || !write_at(a + 4, 0)) {
    fail_recording();
    return 0;
  }
  if (file_seek(handle, a, file_seek_set) != a) {
    fail_recording();
    return 0;
  }
  // Recording goes on from the state a replay will load.
  return load_snapshot(false);
}

// ---- replay -------------------------------------------------------------------------------------

void KVO_Comm_Recorder::close_replay() {
  if (handle >= 0 && recording <= 0) {
    file_close(handle);
    handle = -1;
  }
  replaying = 0;
}

bool KVO_Comm_Recorder::read_exact(void* out, uint32_t size) {
  if (handle < 0) return false;
  const int64_t at = file_tell(handle);
  // Checked against file_size, which open_replay may set below the real length, so bytes after a
  // closed recording are not taken as records.
  if (at < 0 || at + int64_t(size) > file_size || file_read(handle, out, size) != int(size)) {
    note(CUT);
    return false;
  }
  return true;
}

void KVO_Comm_Recorder::note(Problem p) {
  // Keeps the problem with the highest value, and only during replay; failures while open_replay
  // is still checking leave none.
  if (replaying > 0 && p > problem) problem = p;
}

int32_t KVO_Comm_Recorder::take_problem() {
  const int32_t p = problem;
  problem = NO_PROBLEM;
  return p;
}

// Takes the noted problem, so a second call does not see it again. A differing checkpoint or a
// wrong count is not reported here; damage and a cut are.
int32_t KVO_Comm_Recorder::replay_end() {
  const int32_t p = take_problem();
  if (p == DAMAGED || p == CUT) return p;
  const int64_t at = handle >= 0 ? file_tell(handle) : -1;
  // Short of the end, a reader met a record where another kind must stand.
  if (at < file_size) return DAMAGED;
  // Reaching the last byte is not enough: a recording never closed, or shorter than its stated
  // length, still ends as cut.
  return closed_file && !shorter_than_closed ? NO_PROBLEM : CUT;
}

int KVO_Comm_Recorder::open_replay(const std::string& file, bool dont_ignore_sync) {
  close();
  handle = file_open(file, file_read_only | file_binary);
  if (handle < 0) return -1;
  path = file;
  file_size = file_length(handle);
  uint8_t start[8];
  uint8_t h[HEADER_FIELDS * 4 + 4];
  auto refuse = [&] {
    close_replay();
    return -1;
  };
  if (file_size < 8 || file_size > INT32_MAX || !read_exact(start, 8)) return refuse();
  header_position = get32(start);
  // A negative H: the recording was never closed, and its end is where its program stopped.
  closed_file = header_position > 0;
  // INT32_MIN has no positive counterpart; it stays negative and the check below refuses it.
  if (header_position < 0 && header_position != INT32_MIN) header_position = -header_position;
  const int32_t first = get32(start + 4);
  if (header_position < 8 || int64_t(header_position) + HEADER_FIELDS * 4 > file_size ||
      file_seek(handle, header_position, file_seek_set) != header_position || !read_exact(h, HEADER_FIELDS * 4))
    return refuse();
  version = get32(h);
  checkpoint_interval = get32(h + 4);
  const int32_t kind = get32(h + 8);
  recorded_player = get32(h + 12);
  map_visibility = get32(h + 16);
  sequence = get32(h + 20) ? 1 : 0;
  ignore_differences = 0;
  steps_to_checkpoint = checkpoint_interval;
  int64_t records = int64_t(header_position) + HEADER_FIELDS * 4;
  if (kind == 2 || kind == 3) {
    // The older form: the third field says which kind of game it was, and one more field
    // gives the steps before the first checkpoint.
    multiplayer = kind == 2 ? 1 : 0;
    if (!read_exact(h + HEADER_FIELDS * 4, 4)) return refuse();
    steps_to_checkpoint = get32(h + HEADER_FIELDS * 4);
    records += 4;
    ignore_differences = dont_ignore_sync ? 0 : 1;
  } else {
    multiplayer = kind;
  }
  // A countdown restarted at zero or below would expect a checkpoint at every step.
  if (checkpoint_interval <= 0 || steps_to_checkpoint <= 0) return refuse();
  // A closed recording knows its length (0 in recordings from before it was kept): bytes
  // after it are not the recording's, and a file shorter than it was cut.
  const int32_t closed_length = kind == 2 || kind == 3 ? 0 : get32(h + 24);
  shorter_than_closed = false;
  closed_end = 0;
  // With records from 5000 and a length of 300 the log ends at 5300: a file of 5400 is read up to
  // 5300, and one of 5200 is marked as shorter, which replay_end turns into a cut.
  if (closed_file && closed_length > 0) {
    closed_end = records + closed_length;
    shorter_than_closed = file_size < closed_end;
    file_size = std::min(file_size, closed_end);
  }
  problem = NO_PROBLEM;
  log_length = file_size - records;
  if (!build_snapshot_list(first) || file_seek(handle, records, file_seek_set) != records) return refuse();
  count = 0;
  replaying = 1;
  return 1;
}

bool KVO_Comm_Recorder::build_snapshot_list(int32_t first) {
  snapshot_list.clear();
  snapshot_index = -1;
  current_snapshot = previous_snapshot = 0;
  next_snapshot = first;
  // Blocks lie after the log header, each after the one before; anything else is damage
  // (a loop included), and the chain is cut there.
  int32_t at = first;
  // The floor rises with each block, so the chain can only move forward: after a block at 9000 the
  // next must start at 9008 or later. That ends a loop at its first step back.
  int64_t floor = int64_t(header_position) + HEADER_FIELDS * 4;
  while (at != 0) {
    uint8_t b[8];
    if (at < floor || int64_t(at) + MIN_BLOCK > file_size || file_seek(handle, at, file_seek_set) != at ||
        !read_exact(b, 8))
      return false;
    const int32_t end = get32(b);
    if (end <= at + MIN_BLOCK - 1 || end > file_size) {
      // A recording whose program stopped while it wrote a snapshot: its records end where
      // the block began.
      if (closed_file || at < floor) return false;
      file_size = at;
      return true;
    }
    snapshot_list.push_back(at);
    floor = int64_t(at) + MIN_BLOCK;
    at = get32(b + 4);
  }
  return true;
}

// Leaves the file at the body of a record of the wanted kind. 1 and SEQUENCE_ERROR both mean the
// body must now be read; OTHER_KIND puts the position back so another reader can try; 0 is the
// end, a cut or damage.
int KVO_Comm_Recorder::begin_read(int32_t kind) {
  if (replaying <= 0 || handle < 0) return NOT_REPLAYING;
  const int64_t at = file_tell(handle);
  // The end of the file between records: the world asks replay_end whether it is the end.
  if (at >= file_size) return 0;
  uint8_t b[4];
  if (!read_exact(b, 4)) return 0;
  // The snapshot list is asked before the kind is judged: a block begins with its own end
  // position, which would otherwise pass for an unknown kind and be noted as damage.
  const int32_t found = get32(b);
  // A snapshot block stands where a marker's step ended: the world loads it after the step.
  if (std::find(snapshot_list.begin(), snapshot_list.end(), int32_t(at)) != snapshot_list.end()) {
    file_seek(handle, at, file_seek_set);
    return OTHER_KIND;
  }
  if (found < 0 || found > 4) {
    // No reader takes it: answering "another kind" would leave the replay standing on it.
    note(DAMAGED);
    return 0;
  }
  if (found != kind) {
    file_seek(handle, at, file_seek_set);
    return OTHER_KIND;
  }
  if (sequence) {
    uint8_t c = 0;
    if (!read_exact(&c, 1)) return 0;
    if (c != uint8_t(count + 1)) {
      // The record is still read whole, and the count goes on from it.
      count = c;
      note(OUT_OF_ORDER);
      return SEQUENCE_ERROR;
    }
    ++count;
  }
  return 1;
}

// Looks ahead from the current position to see whether everything up to the next step is there, so
// a caller can ask before playing it. The file position is put back whatever the result.
int KVO_Comm_Recorder::step_is_whole() {
  if (replaying <= 0 || handle < 0) return 0;
  const int64_t at = file_tell(handle);
  const uint32_t extra = sequence ? 1 : 0;
  int64_t p = at;
  bool whole = true;
  // The step's commands and notices come before the next step record, a snapshot block or
  // the end; each must lie whole in the file and have a length a writer gives.
  while (p < file_size && whole) {
    if (std::find(snapshot_list.begin(), snapshot_list.end(), int32_t(p)) != snapshot_list.end()) break;
    uint8_t b[12];
    const int64_t fixed = 4 + extra + 8;
    const int64_t have = std::min<int64_t>(fixed, file_size - p);
    if (file_seek(handle, p, file_seek_set) != p || file_read(handle, b, uint32_t(have)) != int(have) || have < 4) {
      note(CUT);
      whole = false;
      break;
    }
    const int32_t kind = get32(b);
    if (kind != 1 && kind != 4) {
      if (kind < 0 || kind > 4) {
        note(DAMAGED);
        whole = false;
      }
      break;
    }
    if (have < (kind == 1 ? 4 + extra + 4 : fixed)) {
      note(CUT);
      whole = false;
      break;
    }
    const int32_t n = kind == 1 ? get32(b + 4 + extra) : get32(b + 8 + extra);
    if (n <= 0 || n > (kind == 1 ? MAX_COMMAND : MAX_NOTICE)) {
      note(DAMAGED);
      whole = false;
      break;
    }
    // With the count byte, a 10 byte command takes 4 + 1 + 4 + 10 + 4 = 23 bytes.
    const int64_t size = kind == 1 ? 4 + extra + 4 + int64_t(n) + 4 : fixed + int64_t(n);
    if (p + size > file_size) {
      note(CUT);
      whole = false;
      break;
    }
    p += size;
  }
  // Only a whole recording's last step ends at the end of the file; elsewhere the step is
  // whole once the next one begins, as its last commands may not have been written.
  if (whole && p >= file_size && !(closed_file && !shorter_than_closed)) {
    note(CUT);
    whole = false;
  }
  file_seek(handle, at, file_seek_set);
  return whole ? 1 : 0;
}

int KVO_Comm_Recorder::read_command(std::vector<uint8_t>& out, int32_t& world_time) {
  const int r = begin_read(1);
  // A wrong count still lets the record through: the output is filled and SEQUENCE_ERROR is
  // returned in place of 1.
  if (r != 1 && r != SEQUENCE_ERROR) return r;
  uint8_t b[4];
  if (!read_exact(b, 4)) return 0;
  const int32_t length = get32(b);
  if (length <= 0 || length > MAX_COMMAND) {
    note(DAMAGED);
    return 0;
  }
  out.resize(size_t(length));
  if (!read_exact(out.data(), uint32_t(length)) || !read_exact(b, 4)) return 0;
  world_time = get32(b);
  return r;
}

int KVO_Comm_Recorder::read_world_step(uint32_t& step) {
  const int r = begin_read(2);
  if (r != 1 && r != SEQUENCE_ERROR) return r;
  uint8_t b[4];
  if (!read_exact(b, 4)) return 0;
  step = uint32_t(get32(b));
  // When a checkpoint is due, its result replaces the step's unless it is 1. step is already
  // filled by then, so a caller can go on after CHECKPOINT_DIFFERS.
  if (--steps_to_checkpoint > 0) return r;
  steps_to_checkpoint = checkpoint_interval;
  const int c = read_checkpoint(int32_t(step));
  return c == 1 ? r : c;
}

int KVO_Comm_Recorder::read_world_time(uint32_t& time, uint32_t& previous, uint32_t& step) {
  const int r = read_world_step(step);
  // A differing checkpoint still advances the time; with other results time and previous stay as
  // they were, though step may have been filled.
  if (r == 1 || r == CHECKPOINT_DIFFERS) {
    previous = time;
    time += step;
  }
  return r;
}

int KVO_Comm_Recorder::read_checkpoint(int32_t offset) {
  const int r = begin_read(0);
  if (r != 1 && r != SEQUENCE_ERROR) return r;
  uint8_t b[24];
  if (!read_exact(b, sizeof b)) return 0;
  int32_t sums[3] = {};
  uint32_t t = 0;
  // The world has not taken the step just read, so offset is added to its time below: at 1000 with
  // a step of 50 the record must say 1050.
  if (world.state) world.state(sums, t);
  bool same = get32(b + 4) == sums[0] && get32(b + 8) == sums[1] && get32(b + 12) == sums[2] &&
              uint32_t(get32(b + 20)) == t + uint32_t(offset);
  if (get32(b) == CHECKPOINT_WITH_DIGEST && world.digest) same = same && get32(b + 16) == world.digest();
  // Differences pass unnoted only for the older form opened without dont_ignore_sync.
  if (same || ignore_differences) return r;
  note(DIFFERS);
  return CHECKPOINT_DIFFERS;
}

int KVO_Comm_Recorder::read_view(float& x, float& y, int32_t& player) {
  const int r = begin_read(3);
  if (r != 1 && r != SEQUENCE_ERROR) return r;
  uint8_t b[12];
  if (!read_exact(b, sizeof b)) return 0;
  x = getf(b);
  y = getf(b + 4);
  player = get32(b + 8);
  return r;
}

int KVO_Comm_Recorder::read_notice(std::string& text, int32_t& value) {
  const int r = begin_read(4);
  if (r != 1 && r != SEQUENCE_ERROR) return r;
  uint8_t b[8];
  if (!read_exact(b, 8)) return 0;
  value = get32(b);
  const int32_t n = get32(b + 4);
  if (n <= 0 || n > MAX_NOTICE) {
    note(DAMAGED);
    return 0;
  }
  std::string s(size_t(n), '\0');
  if (!read_exact(s.data(), uint32_t(n))) return 0;
  // Cuts at the first zero byte, which drops the stored closing zero: length 4 gives back "abc".
  // text is set last, so a failed read leaves it alone.
  s.resize(std::strlen(s.c_str()));
  text = s;
  return r;
}

// Loads the block that starts at the current file position and leaves the file at its end, where
// records go on. The player and view are taken before and put back after. Any failure past
// before_load stops recording and replay alike, and after_load still runs.
int KVO_Comm_Recorder::load_snapshot(bool back) {
  if (handle < 0 || !world.load_from_stream) return 0;
  int32_t player = 0;
  float vx = 0, vy = 0;
  if (world.get_view) world.get_view(player, vx, vy);
  if (world.before_load) world.before_load();
  const int64_t a = file_tell(handle);
  const bool was_recording = recording > 0;
  auto fail = [&] {
    if (handle >= 0) {
      if (was_recording) finish_header();
      file_close(handle);
      handle = -1;
    }
    recording = 0;
    replaying = 0;
    if (world.after_load) world.after_load();
    return 0;
  };
  file_close(handle);
  handle = -1;
  // The block's two raw fields, then the compressed world to the block's end.
  int h = file_open(path, file_read_only | file_binary);
  uint8_t b[8];
  file_size = h >= 0 ? file_length(h) : 0;
  // file_length gives the whole file again, so the closed end has to be applied anew.
  if (closed_end > 0 && !was_recording) file_size = std::min(file_size, closed_end);
  if (h < 0 || a < 8 || a + 8 > file_size || file_seek(h, a, file_seek_set) != a || file_read(h, b, 8) != 8) {
    if (h >= 0) file_close(h);
    return fail();
  }
  const int32_t end = get32(b), next = get32(b + 4);
  if (end <= a + MIN_BLOCK - 1 || end > file_size || file_seek(h, a, file_seek_set) != a) {
    file_close(h);
    return fail();
  }
  compressed_stream::attach(h, uint32_t(end - a));
  const int loaded = world.load_from_stream(h);
  compressed_stream::close(h);
  if (!loaded || stream_read_failed) return fail();
  handle = file_open(path, was_recording ? (file_read_write | file_binary) : (file_read_only | file_binary));
  if (handle < 0 || file_seek(handle, end, file_seek_set) != end) return fail();
  // The block's place in the list gives its neighbours; a block the list does not hold yet
  // (one just written) joins it.
  (void)back;
  auto found = std::find(snapshot_list.begin(), snapshot_list.end(), int32_t(a));
  if (found == snapshot_list.end()) found = snapshot_list.insert(snapshot_list.end(), int32_t(a));
  snapshot_index = int32_t(found - snapshot_list.begin());
  current_snapshot = int32_t(a);
  previous_snapshot = snapshot_index >= 1 ? snapshot_list[size_t(snapshot_index - 1)] : 0;
  next_snapshot = was_recording ? 0
                  : size_t(snapshot_index + 1) < snapshot_list.size() ? snapshot_list[size_t(snapshot_index + 1)]
                                                                      : next;
  // The countdown restarts at a block. write_snapshot also loads its block through here, which
  // keeps recording and replay at the same count.
  steps_to_checkpoint = checkpoint_interval;
  if (world.set_view) world.set_view(player, vx, vy);
  if (world.after_load) world.after_load();
  return 1;
}

// Loads the bytes from a to end as a world and reopens the file at end. On false the handle may be
// closed; hooks and clean-up are left to the caller, which must also make sure load_from_stream is
// set.
bool KVO_Comm_Recorder::load_block(int64_t a, int64_t end) {
  const bool was_recording = recording > 0;
  if (handle >= 0) file_close(handle);
  handle = -1;
  const int h = file_open(path, file_read_only | file_binary);
  if (h < 0 || file_seek(h, a, file_seek_set) != a) {
    if (h >= 0) file_close(h);
    return false;
  }
  compressed_stream::attach(h, uint32_t(end - a));
  const int loaded = world.load_from_stream(h);
  compressed_stream::close(h);
  if (!loaded || stream_read_failed) return false;
  handle = file_open(path, was_recording ? (file_read_write | file_binary) : (file_read_only | file_binary));
  return handle >= 0 && file_seek(handle, end, file_seek_set) == end;
}

// Puts the world back to the start state, kept in front of the log header, while the recording
// goes on.
int KVO_Comm_Recorder::reload_start() {
  if (recording <= 0 || handle < 0 || !world.load_from_stream) return 0;
  const int64_t end = file_seek(handle, 0, file_seek_end);
  int32_t player = 0;
  float vx = 0, vy = 0;
  if (world.get_view) world.get_view(player, vx, vy);
  if (world.before_load) world.before_load();
  // load_block leaves a new handle standing at the log header, so the file is moved back to its
  // end; otherwise the next record would overwrite the log.
  const bool ok = end >= header_position && load_block(0, header_position) &&
                  file_seek(handle, end, file_seek_set) == end;
  if (world.set_view && ok) world.set_view(player, vx, vy);
  if (world.after_load) world.after_load();
  if (!ok) {
    recording = 0;
    if (handle >= 0) file_close(handle);
    handle = -1;
    return 0;
  }
  return 1;
}

int KVO_Comm_Recorder::snapshot_back() {
  if (!has_previous_snapshot()) return 0;
  // load_snapshot reads the block's place from the file position, so this seek chooses the block;
  // the argument passed below has no effect on what is loaded.
  if (file_seek(handle, previous_snapshot, file_seek_set) != previous_snapshot) return 0;
  return load_snapshot(true);
}

int KVO_Comm_Recorder::snapshot_forward() {
  if (!has_next_snapshot()) return 0;
  if (file_seek(handle, next_snapshot, file_seek_set) != next_snapshot) return 0;
  return load_snapshot(false);
}
