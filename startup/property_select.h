// Changing the current property and the current date of the run (the menu
// choices "Set Current Property" and "Set Current Date" of both programs),
// and the property question with its paged list that other screens reuse.
// Properties are looked up in index 1 of gPropertyFile by their exact id.
#ifndef STARTUP_PROPERTY_SELECT_H_
#define STARTUP_PROPERTY_SELECT_H_

#include <string>
#include <string_view>

#include "records/layouts.h"

// Property ids are entered with up to this many characters.
inline constexpr int kPropertyIdWidth = layout::property::kIdWidth;
// Properties on one page of the list.
inline constexpr int kPropertiesPerPage = 12;

// Shows one page of the property list in the work area: the title, the
// column headings and up to 12 properties (id, name, address) in id order,
// from the first property when fromStart is set, else after the last one
// shown. True when more properties follow.
bool showPropertyListPage(bool fromStart);

// Under the title "SET CURRENT PROPERTY": asks for a property, with "?"
// paging through the list, until the answer is empty or a known property.
// A known one becomes gChain.currentProperty. Returns 1 when it did, 0 when
// the current property is unchanged. Leaves the header's property area to
// the caller.
int selectCurrentProperty();

// Asks `prompt` for a property id until the answer is empty (0) or a known
// property (1, its id in destination); an unknown id is named on the
// message line. The message line is cleared before returning.
int askProperty(std::string_view prompt, std::string& destination);

// Asks for a new date; a valid one becomes gChain.currentDate and is shown
// in the header, an empty answer changes nothing.
void setCurrentDate();

// The menu choice "Set Current Property": selectCurrentProperty, then the
// header's property area redrawn and the work area cleared.
void runSetCurrentProperty();

#endif  // STARTUP_PROPERTY_SELECT_H_
