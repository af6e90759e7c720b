#pragma once

// Picture: shows an image file in its open view. The file is the property
// "pictureImage", or comes at run time through an optional "File Name" data input; a
// name in the install directory's bitmaps folder is saved by its short name, so that
// programs move between installations. The view loads the file and tells the model
// when it could not; a run step then raises 700.

#include <string>

#include "kinds/componentset.h"

namespace qel {

class CString;

class Picture : public WithComponents<NPortDevice> {
    QEL_CLASS(Picture, NPortDevice)
public:
    static constexpr const char* fileNameInput = "File Name";

    Object* initialize() override;
    Object* free() override;
    PropertyList* createPropertyList() override;
    bool hasImplementation() const override { return false; }

    // The file name as stored; "" for none.
    const char* pictureFilename() const;
    Picture* pictureFilename(const char* name);
    // The property: a relative name is completed into the install directory's bitmaps,
    // and its picture is loaded at once (kept in the shared image cache until a view
    // shows it).
    Picture* setPictureFilename(const char* name);
    // The image loaded by the property, or nil; the object owns it.
    Object* preloadedImage() const { return preloaded_; }
    // The views' layer loads a picture file into an image it hands over, nil when the file
    // is not found; without a loader nothing is loaded ahead.
    using ImageLoader = Object* (*)(const char* path);
    static void imageLoader(ImageLoader loader);
    // The property as saved: the short name of a file of the bitmaps folder; nil for none.
    const char* getPictureFilename();
    CString* filenameComponent() const { return filename_; }
    Picture* setFileNotFoundErrorFlag() { return fileNotFound_ = true, this; }
    bool fileNotFoundErrorFlag() const { return fileNotFound_; }

    const char* accessSelectorFor(const char* name) const override;
    StrArray* dataInputNames() const override;
    InputTerm* addDataInputAt(const char* name, std::int16_t n) override;
    StrArray* controlInputNames() const override;
    void configControlInputNamedAt(const char* name, std::int16_t n) override;
    Picture* clear();
    // Takes the "File Name" input's file and has the view load it.
    void execute() override;

private:
    void dropPreloadedImage();

    CString* filename_ = nullptr;
    Object* preloaded_ = nullptr;
    bool fileNotFound_ = false;
    std::string propertyText_;
};

}  // namespace qel
