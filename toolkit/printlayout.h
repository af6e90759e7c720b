#pragma once

// A printout being laid out: groups of views and texts packed onto pages of the current
// display driver's printer, a group larger than a page cut into page-sized tiles, a page
// header with the date and the page number, and, when the titles ran over more than one
// page, an index page. Freeing the layout prints the last page and ends the job.

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/view.h"

namespace qel {

class DispDriver;
class Frame;
class StringView;

class PrintLayout : public View {
    QEL_CLASS(PrintLayout, View)
public:
    static constexpr int groupSpacing = 40;
    static constexpr int itemSpacing = 10;
    // The page header's date and time; a layer that knows the local time installs it.
    using DateText = const char* (*)();
    static void dateText(DateText f);

    // Raises the printer driver's error when no printer can be reached.
    Object* initialize() override;
    Object* free() override;

    DispDriver* printDriver() const { return printDriver_; }
    int margin() const { return 0; }
    int pageNumber() const { return pageNumber_; }
    int usedHeight() const { return pagePosition_.y(); }
    StringView* dateView() const { return dateView_; }

    // The page header.
    PrintLayout* addHeader();
    PrintLayout* setMainTitle(const char* text);
    PrintLayout* setPageNumber();
    PrintLayout* removeHeader();
    PrintLayout* turnOffPageHeader();

    // Groups: a group goes onto a page as one block.
    PrintLayout* startGroup();
    PrintLayout* endGroup();
    bool betweenStartEnd() const { return inGroup_; }
    PrintLayout* groupSharesSubViews();
    Frame* group() const { return group_; }

    PrintLayout* addViewToBottomWithSpacing(View* v, int spacing);
    PrintLayout* addViewToBottom(View* v);
    PrintLayout* addTextNoSpacing(const char* text);
    PrintLayout* addTextToBottom(const char* text);
    PrintLayout* addViewToBottomWithIndent(View* v, int indent);
    PrintLayout* addTextToBottomWithIndent(const char* text, int indent);
    PrintLayout* addViewToSideWithSpacingForceIt(View* v, int spacing, bool force);
    PrintLayout* addViewToSideForceIt(View* v, bool force);
    PrintLayout* addViewToSideWithString(View* v, const char* text);
    PrintLayout* addViewToSideWithStringForceIt(View* v, const char* text, bool force);
    PrintLayout* addViewToBottomWithString(View* v, const char* text);
    PrintLayout* resetPageToLeftWithSpacing(int spacing);
    StringView* makeStringView(const char* text);
    PrintLayout* addTitle(const char* text);
    PrintLayout* attachPageNumberToIndexEntry();
    // v with a grid legend every 100 units: rows down the left, columns above and below.
    PrintLayout* mapViewAndAddToBottomUseLettersTerminalWidthTitleBarHeight(View* v, bool letters, int terminalWidth,
                                                                       int titleBarHeight);

    // A line straight onto the page, outside groups.
    PrintLayout* printLine(const char* text);

    PrintLayout* flushPage();
    PrintLayout* removeSubViews();
    bool somethingInsideMeUsing(int x, int y);
    PrintLayout* printIndex();

    // The titles and the pages they were placed on, in the order of addTitle.
    const std::vector<std::string>& indexTitles() const { return indexTitles_; }
    const std::vector<int>& indexPages() const { return indexPages_; }
    // The text an index line shows for title t after title prev (nil: none).
    static std::string indentedIndexTitle(const std::string& t, const std::string* prev);

private:
    StringView* textView(const char* text, FontIndex font, ColorIndex color);
    PackedPoint groupExtent() const;
    void growGroup(PackedPoint e);
    void placed(PackedPoint origin, PackedPoint extent);
    int lastRightEnd() const { return lastPlacedOrigin_.x() + lastPlacedExtent_.x(); }
    void usedHeight(int h) { pagePosition_ = PackedPoint(pagePosition_.x(), h); }
    void tileGroup(PackedPoint groupSize);

    DispDriver* printDriver_ = nullptr;
    Frame* group_ = nullptr;
    PackedPoint pagePosition_;
    std::int32_t pageNumber_ = 0;
    StringView* pageNumberView_ = nullptr;
    StringView* dateView_ = nullptr;
    bool pageHeaderOn_ = true;
    bool inGroup_ = false;
    std::vector<std::string> indexTitles_;
    std::vector<int> indexPages_;
    std::int16_t groupTitleCount_ = 0;
    StringView* mainTitleView_ = nullptr;
    FontIndex headerFont_ = 0, titleFont_ = 0, descriptionFont_ = 0, lineFont_ = 0;
    ColorIndex headerColor_ = 0, titleColor_ = 0, descriptionColor_ = 0, lineColor_ = 0;
    PackedPoint lastPlacedOrigin_, lastPlacedExtent_;
};

}  // namespace qel
