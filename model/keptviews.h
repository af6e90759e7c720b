#pragma once

// The view blocks of objects read from a program file ("contextCarrier", "viewFor",
// "views"): each key with the text inside its block as read. The writer puts them back
// after the object's own keys, so that a program keeps its drawing while no editor has
// taken the blocks over; a context whose edit window exists has the window write its
// "contextCarrier" block instead. An object's blocks go with it when it is freed.

#include <string>
#include <vector>

namespace qel {

class NPortDevice;
class Object;
class Stream;

struct KeptViewBlock {
    std::string key;
    std::string inside;
};

void keepViewBlock(const NPortDevice* object, std::string key, std::string inside);
// None for an object that kept nothing.
const std::vector<KeptViewBlock>& keptViewBlocks(const NPortDevice* object);
void forgetViewBlocks(const NPortDevice* object);
// window: the edit window of a context that has one, which writes its own block where the
// kept one stood or last; nil for any other object.
void saveKeptViewBlocks(const NPortDevice* object, Object* window, Stream* writer, int level);

}  // namespace qel
