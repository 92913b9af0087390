// Reads GSHHG's binned coast file: the world cut in square bins, each bin a
// list of segments whose points are 16-bit offsets from the bin's south-west
// corner. A shore crossing bins is cut where it crosses; its pieces meet end
// to start on the bin edges, so chaining them back gives the whole ring.
#include "tools/mkdata/Coasts.h"

#include <netcdf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>

namespace kit {
namespace {

constexpr const char* kCoastFile = "/usr/share/gmt-gshhg/binned_GSHHS_i.nc";
// Bounds in degrees east and north; only bins overlapping this box are read.
constexpr double kWest = 125, kEast = 150, kSouth = 25, kNorth = 50;

// Owns one netCDF file open for reading. The constructor throws when the file cannot be opened, so
// the destructor only closes a file that did open. Copying is deleted so that the file is closed
// once.
class NcFile {
public:
    explicit NcFile(const char* path) {
        if (nc_open(path, NC_NOWRITE, &m_id) != NC_NOERR)
            throw std::runtime_error(std::string("ERROR: the coast data ") + path +
                                     " cannot be read (install gmt-gshhg-low through scripts/install-deps).");
    }
    ~NcFile() { nc_close(m_id); }
    NcFile(const NcFile&) = delete;
    NcFile& operator=(const NcFile&) = delete;

    // Reads a whole variable, whatever its dimensions, as a flat vector: the element count is the
    // product of the dimension lengths, so a scalar with no dimensions gives one element. T is
    // read as short when it is 2 bytes wide and as int otherwise, so it must be a 16- or 32-bit
    // integer. Throws when the variable is absent or cannot be read.
    template <typename T>
    std::vector<T> Read(const char* name) const {
        int var = 0, ndims = 0, dims[NC_MAX_VAR_DIMS];
        if (nc_inq_varid(m_id, name, &var) != NC_NOERR || nc_inq_varndims(m_id, var, &ndims) != NC_NOERR ||
            nc_inq_vardimid(m_id, var, dims) != NC_NOERR)
            throw std::runtime_error(std::string("ERROR: the coast data lacks ") + name + ".");
        size_t n = 1;
        for (int d = 0; d < ndims; ++d) {
            size_t len = 0;
            nc_inq_dimlen(m_id, dims[d], &len);
            n *= len;
        }
        std::vector<T> out(n);
        int rc;
        if constexpr (sizeof(T) == 2) rc = nc_get_var_short(m_id, var, reinterpret_cast<short*>(out.data()));
        else rc = nc_get_var_int(m_id, var, reinterpret_cast<int*>(out.data()));
        if (rc != NC_NOERR) throw std::runtime_error(std::string("ERROR: the coast data's ") + name + " cannot be read.");
        return out;
    }

private:
    int m_id = -1;
};

// A point on a bin edge, in the data's own 16-bit grid, so that the end of
// one piece and the start of the next compare exactly.
using Key = std::pair<int64_t, int64_t>;

// One cut piece of a shore: its points in degrees, the grid keys of its first and last points used
// for chaining, its level, and whether a chain has already taken it.
struct Piece {
    std::vector<LonLat> points;
    Key start, end;
    int level;
    bool used = false;
};

// Turns each level-1 or level-2 segment of a bin overlapping the box into a piece. A segment that
// closes inside its bin becomes a shore at once; the others are chained, and only chains that
// close are kept. Bounds are filled in last.
std::vector<Shore> ReadShores() {
    NcFile f(kCoastFile);
    const int binMinutes = f.Read<int32_t>("Bin_size_in_minutes").at(0);
    const int binsX = f.Read<int32_t>("N_bins_in_360_longitude_range").at(0);
    const std::vector<int32_t> firstSeg = f.Read<int32_t>("Id_of_first_segment_in_a_bin");
    const std::vector<int16_t> segCount = f.Read<int16_t>("N_segments_in_a_bin");
    const std::vector<int32_t> segInfo = f.Read<int32_t>("Embedded_npts_levels_exit_entry_for_a_segment");
    const std::vector<int32_t> firstPt = f.Read<int32_t>("Id_of_first_point_in_a_segment");
    const std::vector<int16_t> dx = f.Read<int16_t>("Relative_longitude_from_SW_corner_of_bin");
    const std::vector<int16_t> dy = f.Read<int16_t>("Relative_latitude_from_SW_corner_of_bin");
    // The per-bin tables and the per-segment tables must be parallel, and a zero or negative bin
    // size or row width would give no grid.
    if (binMinutes <= 0 || binsX <= 0 || firstSeg.size() != segCount.size() || segInfo.size() != firstPt.size())
        throw std::runtime_error("ERROR: the coast data's bins do not agree.");
    const double binDeg = binMinutes / 60.0;
    // An offset of 65535 reaches the bin's far edge: with 60-minute bins (binDeg 1), an offset of
    // 32768 lies about 0.5 degrees in.
    const int64_t unitsPerBin = 65535;

    std::vector<Piece> pieces;
    std::vector<Shore> shores;
    for (size_t b = 0; b < firstSeg.size(); ++b) {
        // Columns run east from longitude 0 and rows run south from the pole: row 0 spans 90 -
        // binDeg to 90 north.
        const int col = int(b % binsX), row = int(b / binsX);
        const double west = col * binDeg, south = 90.0 - (row + 1) * binDeg;
        // Skips bins wholly outside the box; a bin that only touches an edge counts as outside.
        // With binDeg 1, the row whose south is 50 is skipped.
        if (west + binDeg <= kWest || west >= kEast || south + binDeg <= kSouth || south >= kNorth) continue;
        for (int s = 0; s < segCount[b]; ++s) {
            const size_t seg = size_t(firstSeg[b]) + s;
            if (seg >= segInfo.size()) throw std::runtime_error("ERROR: the coast data's segments run out.");
            const uint32_t info = uint32_t(segInfo[seg]);
            // Bits 9 and up of the packed word give the point count, bits 6 to 8 the level, and
            // bits 3 to 5 the entry.
            const size_t n = info >> 9, first = size_t(firstPt[seg]);
            const int level = (info >> 6) & 7, entry = (info >> 3) & 7;
            // Keeps only levels 1 and 2. A segment of fewer than two points, or whose points run
            // past the point tables, is dropped rather than thrown on.
            if (level < 1 || level > 2 || n < 2 || first + n > dx.size()) continue;
            Piece piece;
            piece.level = level;
            for (size_t k = 0; k < n; ++k) {
                const int64_t ux = uint16_t(dx[first + k]), uy = uint16_t(dy[first + k]);
                piece.points.push_back({west + ux * binDeg / unitsPerBin, south + uy * binDeg / unitsPerBin});
                // Keys count whole grid units across all bins, so a point on a shared edge gets
                // one key from both sides. The east edge of column c, c*65535 + 65535, equals the
                // west edge of column c+1, (c+1)*65535 + 0; rows work the same way, counted
                // downward.
                const Key key{int64_t(col) * unitsPerBin + ux, -int64_t(row + 1) * unitsPerBin + uy};
                if (k == 0) piece.start = key;
                if (k + 1 == n) piece.end = key;
            }
            if (entry == 4) {  // a ring inside one bin
                Shore shore;
                shore.level = level;
                shore.points = std::move(piece.points);
                shores.push_back(std::move(shore));
            } else {
                pieces.push_back(std::move(piece));
            }
        }
    }
    // Chain the cut pieces end to start; a chain that comes back to its own
    // start is a ring, one that runs out of the box (the mainland) is left.
    std::map<Key, size_t> byStart;
    // emplace keeps the first piece when two pieces start at the same key.
    for (size_t i = 0; i < pieces.size(); ++i) byStart.emplace(pieces[i].start, i);
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i].used) continue;
        Shore shore;
        shore.level = pieces[i].level;
        size_t at = i;
        bool closed = false;
        for (;;) {
            Piece& p = pieces[at];
            p.used = true;
            // Each later piece starts where the previous one ended, so its first point is dropped
            // to avoid a doubled vertex.
            shore.points.insert(shore.points.end(), p.points.begin() + (shore.points.empty() ? 0 : 1), p.points.end());
            // The chain closes only when it returns to the start of its own first piece.
            if (p.end == pieces[i].start) {
                closed = true;
                break;
            }
            auto next = byStart.find(p.end);
            // A chain that reaches a key with no piece, or a piece already taken, is dropped. Its
            // pieces stay marked used, so they never start another chain.
            if (next == byStart.end() || pieces[next->second].used) break;
            at = next->second;
        }
        if (closed) shores.push_back(std::move(shore));
    }
    for (Shore& s : shores) {
        // The sentinels are replaced by the first point, and every shore has at least two points.
        s.west = s.south = 1e9;
        s.east = s.north = -1e9;
        for (const LonLat& p : s.points) {
            s.west = std::min(s.west, p.lon);
            s.east = std::max(s.east, p.lon);
            s.south = std::min(s.south, p.lat);
            s.north = std::max(s.north, p.lat);
        }
    }
    return shores;
}

}  // namespace

// call_once runs the read at most once, even when threads call together. The lambda catches any
// failure, so the flag is still spent, and every call after a failure rethrows the same message
// instead of reading again.
const std::vector<Shore>& JapanShores() {
    static std::once_flag once;
    static std::vector<Shore> shores;
    static std::string error;
    std::call_once(once, [] {
        try {
            shores = ReadShores();
        } catch (const std::exception& e) {
            error = e.what();
        }
    });
    if (!error.empty()) throw std::runtime_error(error);
    return shores;
}

}  // namespace kit
