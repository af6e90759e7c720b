/*
 * Keeps a picture's file name in one CString component and has the views show it through
 * changedAt. The name arrives from the saved property, which completes relative names and may load
 * the image ahead, or from the input pin, which a run copies into the component. A run then clears
 * the not-found flag, sends the change and reads the flag, so a view must load the file and set
 * the flag within that call. The preloaded image belongs to this object and is freed when it is
 * replaced, when the pin is added, or with the object.
 */
#include "kinds/picture.h"

#include <strings.h>

#include <cstring>

#include "model/inputterm.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/owned.h"
#include "runtime/propertylist.h"
#include "runtime/scmemory.h"
#include "runtime/scpath.h"
#include "runtime/msgruntime.h"
#include "runtime/strarray.h"
#include "runtime/typedprops.h"
#include "values/container.h"
#include "values/cstring.h"

namespace qel {

// These selector texts are looked up by name: accessSelectorFor returns "filenameComponent" and
// the Clear control input interns "clear". Rename them together.
QEL_DEFINE_CLASS(Picture, "@C@@",
                 QEL_METHOD("filenameComponent", &Picture::filenameComponent),
                 QEL_METHOD("setFileNotFoundErrorFlag", &Picture::setFileNotFoundErrorFlag),
                 QEL_METHOD("clear", &Picture::clear));

namespace {

constexpr const char* clearInput = "Clear";

// Absolute as a program file of any system may write it: "/x", "\x" or "C:x".
bool isAbsoluteName(const char* name) { return name[0] == '/' || name[0] == '\\' || (name[0] && name[1] == ':'); }

// Gives the folder with a closing slash, so that a prefix compare cannot match a sibling folder
// whose name merely begins the same way. It is empty when no install path is found.
std::string bitmapsFolder() {
    OwnedBlock<char> folder(sc_installpath("", installBitmaps));
    std::string path = folder ? folder.get() : "";
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

Picture::ImageLoader& loaderHook() {
    static Picture::ImageLoader loader = nullptr;
    return loader;
}

}  // namespace

void Picture::imageLoader(ImageLoader loader) { loaderHook() = loader; }

// The component carries the same name as the data input, which is how accessSelectorFor ties the
// two together.
Object* Picture::initialize() {
    NPortDevice::initialize();
    maxNumInputs(1);
    maxNumOutputs(0);
    filename_ = static_cast<CString*>(CString::new_())->strValue("");
    filename_->name(fileNameInput);
    components.add(filename_);
    return this;
}

Object* Picture::free() {
    dropPreloadedImage();
    return WithComponents<NPortDevice>::free();
}

void Picture::dropPreloadedImage() {
    if (preloaded_) preloaded_->free();
    preloaded_ = nullptr;
}

PropertyList* Picture::createPropertyList() {
    Owned<PropertyList> list(NPortDevice::createPropertyList());
    TypedProps<Picture>(list.get())
        .add<propText, &Picture::getPictureFilename, &Picture::setPictureFilename>("pictureImage", "Name of image file");
    return list.release();
}

const char* Picture::pictureFilename() const { return filename_->str(); }

Picture* Picture::pictureFilename(const char* name) {
    filename_->strValue(name ? name : "");
    return this;
}

// Empty and absolute names are stored as given, with no completion and no loading ahead. A
// relative name is stored unchanged when the install path gives nothing. The loader gets the
// completed name, so the name has to be stored first.
Picture* Picture::setPictureFilename(const char* name) {
    if (!name || !*name || isAbsoluteName(name)) return pictureFilename(name);
    OwnedBlock<char> completed(sc_installpath(name, installBitmaps));
    pictureFilename(completed ? completed.get() : name);
    dropPreloadedImage();
    if (ImageLoader load = loaderHook()) preloaded_ = load(pictureFilename());
    return this;
}

const char* Picture::getPictureFilename() {
    const char* name = pictureFilename();
    if (!*name) return nullptr;
    const std::string folder = bitmapsFolder();
    // The compare ignores case, and the name must be longer than the folder so that something is
    // left to save. With the folder "/q/bitmaps/" (11 characters), "/q/bitmaps/a.gif" is saved as
    // "a.gif"; "/home/a.gif" stays whole.
    const bool inside = !folder.empty() && std::strlen(name) > folder.size() &&
                        ::strncasecmp(name, folder.c_str(), folder.size()) == 0;
    // The member keeps the text alive after the return; the next call overwrites it.
    propertyText_ = inside ? name + folder.size() : name;
    return propertyText_.c_str();
}

const char* Picture::accessSelectorFor(const char* name) const {
    return name && std::strcmp(name, fileNameInput) == 0 ? "filenameComponent" : NPortDevice::accessSelectorFor(name);
}

StrArray* Picture::dataInputNames() const {
    Owned<StrArray> names(NPortDevice::dataInputNames());
    names->addStr(fileNameInput);
    return names.release();
}

// From now on the input gives the file: the one set before is gone at once.
InputTerm* Picture::addDataInputAt(const char* name, std::int16_t n) {
    // The name is emptied before the change is sent, so that views already find no picture when
    // they react.
    pictureFilename("");
    dropPreloadedImage();
    changedAt(Change::value, 0);
    return NPortDevice::addDataInputAt(name, n);
}

StrArray* Picture::controlInputNames() const {
    Owned<StrArray> names(NPortDevice::controlInputNames());
    names->addStr(clearInput);
    return names.release();
}

void Picture::configControlInputNamedAt(const char* name, std::int16_t n) {
    if (!name || std::strcmp(name, clearInput) != 0) return NPortDevice::configControlInputNamedAt(name, n);
    inputAt(n)->message(msgInternSelector("clear")->id);
}

// Without a name it returns early and sends no change.
Picture* Picture::clear() {
    if (!*pictureFilename()) return this;
    pictureFilename("");
    changedAt(Change::value, 0);
    return this;
}

void Picture::execute() {
    InputTerm* pin = inputNamed(fileNameInput);
    if (!pin) return;
    // A pin read from a file need not deliver into the name itself.
    if (Container* given = pin->signal(); given && given != filename_) pictureFilename(given->str());
    // Showing a picture is no change to the program.
    const bool wasModified = isModified();
    // Reset before the change is sent: a flag left from an earlier run would raise 700 for a file
    // that is now found.
    fileNotFound_ = false;
    changedAt(Change::value, 0);
    if (fileNotFound_) errorNumberWithStr(700, pictureFilename());
    if (!wasModified) clearModified();
}

}  // namespace qel
