// Where the deployment screen's map shows a point of the field: the local
// side's third of the map spans the 1000 x 2000 of the field about its
// army's point. Taken while the deployment screen stands (its map icon goes
// with the screen).
#pragma once

#include "army/StartPlaces.h"
#include "ui/TacticScreen.h"

struct CTacticMapFrame {
    CPoint origin, armyPoint;
    double xFactor = 0, yFactor = 0;

    static CTacticMapFrame Of(COrvaneView& view) {
        CTacticMapFrame f;
        CIcon* icon = view.GetIcons().FindById(kTacticMapIcon);
        const CRect map = icon ? icon->GetRect() : view.GetTacticState().mapArea;
        const int side = view.LocalSide & 1;
        const int third = (map.right - map.left) / 3;
        const int left = side == 0 ? map.left : map.left + 2 * (map.right - map.left) / 3;
        const int right = side == 0 ? map.left + third : map.right;
        f.xFactor = float((right - left) * 0.001);
        f.yFactor = float((map.bottom - map.top) * 0.0005);
        f.origin = CPoint((left + right) / 2, (map.top + map.bottom) / 2);
        f.armyPoint = CPoint(StartPlaces::kArmyX[side], StartPlaces::kArmyY);
        return f;
    }
    CPoint Shown(CPoint field) const {
        return CPoint(origin.x + int((field.x - armyPoint.x) * xFactor), origin.y + int((field.y - armyPoint.y) * yFactor));
    }
};
