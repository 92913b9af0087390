/*
 * Reads and writes the terrain archive, checking each feature before anything reaches the caller.
 * It then places each feature by its database record, with both routes moved by the feature's
 * offset from the record's origin. Finally it builds the battle grid's path grids, with or without
 * the path database. The read order of the archive must mirror the write order in
 * StoreTerrainFile.
 */
#include "field/BattlefieldFiles.h"

#include "field/FileBytes.h"
#include "field/RouteDatabase.h"
#include "core/GameTables.h"
#include "core/Helpers.h"

// A feature stands on the field, faces one of the eight ways or none (-1),
// and holds a key point's worth the armies can add up: the battle works
// out its anchor, regions and routes from its place, and a feature placed
// anywhere else is a damaged file, not ground to fight over.
static const char* WhyNotAFeature(const CTerrain& t) {
    constexpr int kMostWorth = 1000000;
    // Bounds are 0..2999 and 0..1999, so a feature at x = 3000 already counts as off the field.
    if (t.m_x < 0 || t.m_x >= CBattleGrid::kFieldWidth || t.m_y < 0 || t.m_y >= CBattleGrid::kFieldHeight)
        return "a feature off the field";
    if (t.m_facing < -1 || t.m_facing > 7) return "a feature facing no way the game knows";
    if (t.m_value < -kMostWorth || t.m_value > kMostWorth) return "a key point of impossible worth";
    return nullptr;
}

BOOL LoadTerrainBytes(const std::vector<BYTE>& bytes, const char* name, CTerrainFileInfo& info, CTerrainList& list) {
    // Everything is read into locals, and the caller's info and list change only after every check
    // has passed.
    CTerrainFileInfo readInfo;
    CTerrainList readList;
    try {
        CMemFile file(bytes.data(), bytes.size());
        CArchive ar(&file, CArchive::load);
        DWORD version;
        ar >> version;
        if (version != 1) {
            ShowMessage("ERROR: %s is a terrain file of unknown version %u.", name, version);
            return FALSE;
        }
        // Texts go second, first, third, the same order StoreTerrainFile writes them; changing one
        // side alone would swap the texts.
        ar >> readInfo.value >> readInfo.texts[1] >> readInfo.texts[0] >> readInfo.texts[2];
        readList.Serialize(ar);
    } catch (const CException& e) {
        ShowMessage("ERROR: Cannot read the terrain file %s: %s", name, e.GetErrorText().GetString());
        return FALSE;
    }
    for (POSITION pos = readList.GetHeadPosition(); pos;) {
        const CTerrain* t = readList.GetTerrain(pos);
        if (const char* why = WhyNotAFeature(*t)) {
            ShowMessage("ERROR: The terrain file %s is damaged: %s, at (%d, %d).", name, why, t->m_x, t->m_y);
            return FALSE;
        }
    }
    info = readInfo;
    // The caller's old entries are deleted, then each read entry is moved over, which leaves
    // readList empty.
    list.DeleteAll();
    while (!readList.IsEmpty()) list.AddTail(readList.RemoveHead());
    return TRUE;
}

BOOL LoadTerrainFile(const char* fileName, CTerrainFileInfo& info, CTerrainList& list) {
    std::vector<BYTE> bytes;
    if (!ReadFileBytes(fileName, bytes)) {
        ShowMessage("ERROR: %s cannot be read!", fileName);
        return FALSE;
    }
    return LoadTerrainBytes(bytes, fileName, info, list);
}

BOOL StoreTerrainFile(const char* fileName, const CTerrainFileInfo& info, CTerrainList& list) {
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar << DWORD(1) << info.value << info.texts[1] << info.texts[0] << info.texts[2];
        list.Serialize(ar);
        // Closing the archive before Data() is read ensures its buffered bytes have reached the
        // memory file.
        ar.Close();
    }
    if (!WriteFileBytes(fileName, file.Data().data(), file.Data().size())) {
        ShowMessage("ERROR: %s cannot be created!", fileName);
        return FALSE;
    }
    return TRUE;
}

void SetupTerrainFeatures(CTerrainList& list, const CTerrainDB& db, CBattleGrid& grid) {
    grid.SetTerrainList(&list);
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        CTerrain* t = list.GetTerrain(pos);
        int type = GetObjectTypeFromResource(t->m_objectType);
        // An unknown object type (negative) falls back to record 0.
        const CTerrainRectRecord& record = db.GetRecord(type < 0 ? 0 : type);
        t->Setup(record, &grid, nullptr);
        // For example, record origin (100, 50) and a feature at (400, 300) give an offset of (300,
        // 250), so a route point (120, 60) becomes (420, 310).
        int dx = t->m_x - record.originX, dy = t->m_y - record.originY;
        t->m_slotRoute.RemoveAll();
        t->m_slotRoute.targetX = t->m_x, t->m_slotRoute.targetY = t->m_y;
        t->m_slotRoute.AppendElements(record.routes[0], dx, dy);
        t->m_route.RemoveAll();
        for (POSITION p = record.routes[1].GetHeadPosition(); p;) {
            CPoint w = record.routes[1].GetNext(p);
            t->m_route.AddTail(CPoint(w.x + dx, w.y + dy));
        }
        t->PrepareRoute();
    }
}

BOOL BuildBattlefieldPaths(CBattleGrid& grid, const char* databaseName) {
    // A null, empty or absent name builds the grids with an empty name (no database) and counts as
    // success.
    bool present = databaseName && *databaseName && CFile::Exists(databaseName);
    grid.BuildPathGrids(present ? databaseName : "");
    if (!present) return TRUE;
    const CPathGrid* fine = grid.GetFineGrid();
    // With the file present, a missing fine grid, missing database or failed load gives FALSE.
    return fine && fine->GetDatabase() && !fine->GetDatabase()->LoadFailed() ? TRUE : FALSE;
}

BOOL BuildPathDatabaseFile(CBattleGrid& grid, const char* databaseName) {
    // Without a fine grid there is nothing to build from, so nothing is written.
    if (!grid.GetFineGrid()) return FALSE;
    return CRouteDatabase::Build(databaseName, *grid.GetFineGrid(), grid.GetPathSearch());
}
