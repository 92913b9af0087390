// The words on the battle's message cards, by message id (the pictures
// "msg/msg " + kPopupMessages[id] of Animate/DialogPictureNames.h). Free of
// any painting, so the tests read the same words the kit draws.
#pragma once

#include "Animate/DialogPictureNames.h"

namespace kit {

// The text at index i must stay at the same index as its message, so entries are inserted or
// removed only together with the id list. The size is fixed by kPopupMessageCount: more
// initialisers than that fails to compile, while fewer compiles and leaves the last entries as
// null pointers, which any reader must then check for. Being inline constexpr, every file that
// includes this header shares the one array at compile time.
inline constexpr const char* kMessageTexts[kPopupMessageCount] = {
    "Our detachment is approaching the field.",
    "Our detachment has been delayed.",
    "Our detachment has been stopped on the road.",
    "An enemy detachment is approaching!",
    "The enemy detachment has been delayed.",
    "The enemy detachment has been stopped.",
    "We could not stop the enemy detachment!",
    "No enemy detachment was found.",
    "Our detachment is too tired to march on.",
    "Place the commander in the first slot.",
    "No more divisions may take the field.",
    "No detachment is allowed on this field.",
    "There are not enough horses for cavalry.",
    "The battle is paused.",
    "Our headquarters has fallen!",
    "The enemy headquarters is ours!",
    "Our headquarters is in danger!",
    "The enemy headquarters is in danger!",
    "The army's morale rises greatly!",
    "The army's morale rises.",
    "The army's morale rises a little.",
    "The drums have no effect on morale.",
    "The drummers are spent.",
    "The war drum is broken!",
    "The division has broken down the gate!",
    "The division regroups of its own accord.",
    "The division retreats of its own accord.",
    "The division holds as the rear guard.",
    "The division will not retreat!",
    "The general is dead.",
    "A strong enemy general leads them.",
    "A capable enemy general leads them.",
    "A weak enemy general leads them.",
    "The enemy general is a great warrior.",
    "The enemy general is a seasoned warrior.",
    "The enemy general is a poor warrior.",
    "The enemy general is retreating!",
    "The division's losses are heavy!",
    "The general is wounded!",
    "The troops stand ready.",
    "The fog is too heavy to see the enemy.",
    "It is too dark to see the enemy.",
    "All-out attack!",
    "Attack!",
    "Take up the defence!",
    "Stand your ground!",
    "Regroup!",
    "Retreat!",
    "Forward, march!",
    "We charge with everything we have!",
    "We attack as ordered!",
    "We hold the line as ordered!",
    "We stand our ground as ordered!",
    "Morale is high.",
    "Morale is steady.",
    "Morale is low.",
};

}  // namespace kit
