#pragma once

// Registering classes with the runtime, folder by folder: the build lists each folder's
// classes in a function of its own, register<Folder>Classes() (cmake/classlist.cmake),
// which registers the folders it uses first. A program's start-up calls the function of
// its top folder, or the one the build writes for it (registerProgramClasses), before it
// starts the runtime; from then on the runtime binds them and finds them by name
// (IPFiler::runtimeClassNamed), whether or not anything else links them in.

#include <initializer_list>

namespace qel {

class ClassRecord;

struct ClassListEntry {
    const char* sourceName;
    ClassRecord* (*classRecord)();
};

// Registers a list of classes, bound when the runtime starts, or at once, all of them before
// any is checked, when it runs: a list loaded late may name a class before its superclass.
// A class registered again stays as it was.
void registerClasses(std::initializer_list<ClassListEntry> classes);

// The classes of the folders a program links: written by the build for each program
// (qel_program_classes), for the launchers in libqelrun50.so.
void registerProgramClasses();

}  // namespace qel
