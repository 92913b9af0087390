/*
 * Holds each castle's stocks of units, horses and rifles, together with the rates that refill
 * them, and reads and writes both across several record versions. The castle list answers per-clan
 * questions over these records. A castle's stocks grow through Produce and are cut through
 * ScaleFigures when the castle changes hands. Its rates fall through ReduceRates when
 * DamageRandomCastle strikes it. At the list level, GetTotalsEx empties a clan's castles into one
 * record, and DepositToHome adds a record back into the clan's home castle. Storing always writes
 * the newest layout, while loading accepts castle versions 3 to 6 and economy versions 1 and 2.
 */
#include "world/Castle.h"

#include <cmath>

#include "core/Helpers.h"
#include "core/Random.h"

// ---- CCastleEconomy

void CCastleEconomy::Produce(bool withRifles) {
    // Rates are per-hundred figures: a unitRate of 0.5 adds CountFromFigure(50) units. Rifles grow
    // only when asked for.
    AddStock(units, CountFromFigure(unitRate * 100));
    AddStock(horses, CountFromFigure(horseRate * 100));
    if (withRifles) AddStock(rifles, CountFromFigure(rifleRate * 100));
}

// Reset keeps the version number; Clear drops it to 0 as well.
void CCastleEconomy::Clear() {
    Reset();
    version = 0;
}

void CCastleEconomy::Reset() {
    int32_t v = version;
    *this = CCastleEconomy();
    version = v;
}

void CCastleEconomy::Add(const CCastleEconomy& o) {
    averageA += o.averageA;
    // Stocks and integer figures go through AddCounts; the averages and rates are plain sums, not
    // weighted like those of CollectTotals.
    for (auto field : {&CCastleEconomy::spare, &CCastleEconomy::weight, &CCastleEconomy::figureA,
                       &CCastleEconomy::figureB, &CCastleEconomy::figureC, &CCastleEconomy::rifles,
                       &CCastleEconomy::figureD, &CCastleEconomy::horses, &CCastleEconomy::figureE,
                       &CCastleEconomy::units, &CCastleEconomy::figureF})
        this->*field = AddCounts(this->*field, o.*field);
    rateA += o.rateA;
    averageB += o.averageB;
    rifleRate += o.rifleRate;
    rateB += o.rateB;
    unitRate += o.unitRate;
    horseRate += o.horseRate;
}

// A castle whose three rates are all at most 0.01 counts as barren, and DamageRandomCastle passes
// it over.
bool CCastleEconomy::IsBarren() const { return unitRate <= 0.01 && horseRate <= 0.01 && rifleRate <= 0.01; }

// fraction 0.2 leaves 80 percent of each rate; 1 zeroes them.
void CCastleEconomy::ReduceRates(double fraction) {
    unitRate *= 1 - fraction;
    horseRate *= 1 - fraction;
    rifleRate *= 1 - fraction;
}

void CCastleEconomy::SerializeInts(CArchive& ar) {
    if (ar.IsStoring()) {
        // The order is fixed by the stored records and is not the member order; store and load
        // must stay in step. figureD is written twice with the same value.
        ar << figureB << figureA << figureC << weight << rifles << figureD << horses << figureD << figureE << figureF
           << units;
    } else {
        // figureD stands twice; the second one counts.
        ar >> figureB >> figureA >> figureC >> weight >> rifles >> figureD >> horses >> figureD >> figureE >>
            figureF >> units;
    }
}

// The version 1 layout, without averageA; a load through it leaves averageA as it was. Also read
// by castles older than version 5, which keep these fields inline.
void CCastleEconomy::SerializeV1Fields(CArchive& ar) {
    SerializeInts(ar);
    if (ar.IsStoring()) {
        ar << rateA << averageB << rifleRate << rateB << unitRate << horseRate;
    } else {
        ar >> rateA >> averageB >> rifleRate >> rateB >> unitRate >> horseRate;
        CheckFigures();
    }
}

void CCastleEconomy::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        // Storing always writes version 2, whatever was loaded.
        version = 2;
        ar << version;
        SerializeInts(ar);
        ar << rateA << averageB << averageA << rifleRate << rateB << unitRate << horseRate;
        return;
    }
    ar >> version;
    if (version == 2) {
        SerializeInts(ar);
        ar >> rateA >> averageB >> averageA >> rifleRate >> rateB >> unitRate >> horseRate;
        CheckFigures();
    } else if (version == 1) {
        SerializeV1Fields(ar);
    } else {
        // Any version other than 1 or 2 ends the load with an error.
        ThrowRecordError("ERROR: Unknown version of castle economy.");
    }
}

// Only the doubles are checked; one NaN or infinite value among them is enough to throw.
void CCastleEconomy::CheckFigures() const {
    for (double v : {averageA, rateA, averageB, rifleRate, rateB, unitRate, horseRate})
        if (!std::isfinite(v)) ThrowRecordError("ERROR: The castle economy holds a rate that is no number.");
}

// ---- CCastle

IMPLEMENT_SERIAL(CCastle, CObject, VERSIONABLE_SCHEMA | 1)

CCastle::CCastle() {}

// Used on hand-overs: ScaleFigures(0.25) turns 200 units into CountFromFigure(50.0), passed
// through HeldStock.
void CCastle::ScaleFigures(double f) {
    economy.units = CCastleEconomy::HeldStock(CountFromFigure(economy.units * f));
    economy.horses = CCastleEconomy::HeldStock(CountFromFigure(economy.horses * f));
    economy.rifles = CCastleEconomy::HeldStock(CountFromFigure(economy.rifles * f));
}

void CCastle::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        // Storing always writes the version 6 layout, which has no gradeC.
        version = 6;
        ar << version;
        for (int32_t e : extra) ar << e;
        ar << isHome << limitA << limitB << id << region << owner << number << group << factor << gradeA << gradeB
           << rating;
        ar << text2 << text1 << name;
        mapA.Serialize(ar);
        mapB.Serialize(ar);
        table.Serialize(ar);
        economy.Serialize(ar);
        return;
    }
    ar >> version;
    // Layouts differ by version: 3 stores isHome as a 32-bit int, 3 and 4 carry the version 1
    // economy fields after group, 3 to 5 have gradeC, and 5 onward end with a full economy record.
    if (version < 3 || version > 6) ThrowRecordError("ERROR: Unknown version of castle file.");
    for (int32_t& e : extra) ar >> e;
    if (version == 3) {
        int32_t home;
        ar >> home;
        isHome = uint8_t(home);
    } else {
        ar >> isHome;
    }
    ar >> limitA >> limitB >> id >> region >> owner >> number >> group;
    if (version <= 4) economy.SerializeV1Fields(ar);
    ar >> factor >> gradeA >> gradeB;
    if (version <= 5) ar >> gradeC;
    ar >> rating;
    ar >> text2 >> text1 >> name;
    mapA.Serialize(ar);
    mapB.Serialize(ar);
    table.Serialize(ar);
    if (version >= 5) economy.Serialize(ar);
}

// ---- CCastleList

IMPLEMENT_SERIAL(CCastleList, CObList, 1)

CCastle* CCastleList::FindByName(const char* name) const {
    for (POSITION pos = GetHeadPosition(); pos;) {
        CCastle* c = GetCastle(pos);
        // The first name match in list order wins.
        if (c->name == name) return c;
    }
    return nullptr;
}

// Sums the clan's stocks into `out` and sets its weighted averages; with
// `move` the stocks leave the castles, the rifles only with `moveRifles`:
// rifles that stay are not counted either, or they would be handed out and
// still be there.
static void CollectTotals(const CCastleList& list, int clan, CCastleEconomy& out, bool move, bool moveRifles) {
    // Weighted averages: weights 1 and 3 with averageA 10 and 20 give (10 + 60) / 4 = 17.5. A clan
    // whose castles weigh 0 in total gets 0. Stocks are added to what out already holds.
    double sumA = 0, sumB = 0;
    int64_t weights = 0;
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        CCastle* c = list.GetCastle(pos);
        if (c->owner != clan) continue;
        CCastleEconomy& e = c->economy;
        if (!move || moveRifles) out.rifles = AddCounts(out.rifles, e.rifles);
        out.horses = AddCounts(out.horses, e.horses);
        out.units = AddCounts(out.units, e.units);
        sumA += double(e.weight) * e.averageA;
        sumB += double(e.weight) * e.averageB;
        weights += e.weight;
        if (move) {
            e.horses = 0;
            e.units = 0;
            if (moveRifles) e.rifles = 0;
        }
    }
    out.averageA = weights != 0 ? sumA / double(weights) : 0.0;
    out.averageB = weights != 0 ? sumB / double(weights) : 0.0;
}

void CCastleList::GetTotals(int clan, CCastleEconomy& out) const { CollectTotals(*this, clan, out, false, false); }

void CCastleList::GetTotalsEx(int clan, CCastleEconomy& out, int year) {
    // Rifles are gathered only after 1549.
    CollectTotals(*this, clan, out, true, year > 1549);
}

void CCastleList::DepositToHome(int clan, const CCastleEconomy& record) {
    // A clan without a home castle keeps its troops in its first castle.
    CCastle* home = FindLinked(clan);
    for (POSITION pos = GetHeadPosition(); pos && home == nullptr;) {
        CCastle* c = GetCastle(pos);
        if (c->owner == clan) home = c;
    }
    if (home == nullptr) return;
    // Added, not set: what GetTotalsEx gathered left the castles at 0, and
    // rifles it left in place (before 1550) stay counted where they are.
    CCastleEconomy& e = home->economy;
    CCastleEconomy::AddStock(e.horses, record.horses);
    CCastleEconomy::AddStock(e.rifles, record.rifles);
    CCastleEconomy::AddStock(e.units, record.units);
}

// One turn of income from the clan's rates, added to out without clearing it first.
void CCastleList::SumIncome(int clan, CCastleEconomy& out, bool withRifles) const {
    for (POSITION pos = GetHeadPosition(); pos;) {
        CCastle* c = GetCastle(pos);
        if (c->owner != clan) continue;
        out.horses = AddCounts(out.horses, CountFromFigure(c->economy.horseRate * 100));
        out.units = AddCounts(out.units, CountFromFigure(c->economy.unitRate * 100));
        if (withRifles) out.rifles = AddCounts(out.rifles, CountFromFigure(c->economy.rifleRate * 100));
    }
}

void CCastleList::UpdateEconomy(bool withRifles) {
    // Every castle produces, whoever owns it.
    for (POSITION pos = GetHeadPosition(); pos;) GetCastle(pos)->economy.Produce(withRifles);
}

void CCastleList::SumEconomy(int clan, CCastleEconomy& out) const {
    // Cleared first, unlike SumIncome and the totals above.
    out.Clear();
    for (POSITION pos = GetHeadPosition(); pos;) {
        CCastle* c = GetCastle(pos);
        if (c->owner == clan) out.Add(c->economy);
    }
}

CCastle* CCastleList::FindLinked(int clan) const {
    for (POSITION pos = GetHeadPosition(); pos;) {
        CCastle* c = GetCastle(pos);
        // If the clan has several home castles, list order decides.
        if (c->owner == clan && c->isHome) return c;
    }
    return nullptr;
}

void CCastleList::DamageRandomCastle(int clan, double fraction) {
    CPtrList eligible;
    for (POSITION pos = GetHeadPosition(); pos;) {
        CCastle* c = GetCastle(pos);
        if (c->owner == clan && !c->economy.IsBarren()) eligible.AddTail(c);
    }
    // Each castle in turn is struck with chance 1 in (castles left), so
    // every eligible castle is equally likely.
    while (!eligible.IsEmpty()) {
        int n = eligible.GetCount();
        CCastle* c = static_cast<CCastle*>(eligible.RemoveHead());
        // The last castle left meets n = 1, so r is 1 and it is always struck: exactly one castle
        // is damaged whenever any is eligible. With three castles, the chances are 1/3, 2/3 × 1/2
        // and 2/3 × 1/2 × 1.
        int r = CountedRand() % n + 1;
        if (r == 1) {
            c->economy.ReduceRates(fraction);
            return;
        }
    }
}

void CCastleList::Serialize(CArchive& ar) { SerializeOwnedList(ar, *this, RUNTIME_CLASS(CCastle)); }
