#include "world/SaveGameInfo.h"

#include <ctime>

#include "world/Campaign.h"
#include "world/SavedRanges.h"


bool CSaveGameInfo::Read(CFile& file) {
    BYTE b[12];
    if (file.Read(b, 12) != 12) {
        *this = CSaveGameInfo();
        return false;
    }
    year = AfxGetLE32(b);
    battle = AfxGetLE32(b + 4);
    saveTime = AfxGetLE32(b + 8);
    return true;
}

void CSaveGameInfo::Write(CFile& file) const {
    BYTE b[12];
    const int32_t v[3] = {year, battle, saveTime};
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 4; ++k) b[4 * i + k] = BYTE(uint32_t(v[i]) >> (8 * k));
    file.Write(b, 12);
}

CString CSaveGameInfo::Describe() const {
    // The file keeps the moment; the player reads it on his own clock.
    char when[64] = "";
    const time_t t = time_t(uint32_t(saveTime));
    struct tm parts;
    tzset();
    if (localtime_r(&t, &parts)) strftime(when, sizeof when, "%m/%d/%y    %H:%M:%S", &parts);
    CString text;
    text.Format("%d - %s\n%s", int(year), CCampaign::GetStageName(battle).GetString(), when);
    return text;
}

CString CSaveGameInfo::DescribeFile(const char* path) {
    CFile file;
    // Something that stands in the slot's place and cannot be opened (a
    // folder, a file the system will not let us read) is no empty slot.
    if (!file.Open(path, CFile::modeRead)) return CFile::Exists(path) ? "Damaged" : "Empty";
    CSaveGameInfo header;
    if (!header.Read(file) || !SavedRanges::IsPlausibleHeader(header)) return "Damaged";
    return header.Describe();
}
