// Text on the page: the title, the credit lines, annotations and the other
// texts the music carries.
#pragma once

#include <cstdint>

#include "notes/text_pieces.h"
#include "scan/scan_state.h"

namespace stavix {

// The title centred at the top of the page, with an accent mark over each
// accented vowel, and the subtitle centred under it.
void PlaceTitleObjects(ConversionState& state, unsigned& counter);

// The composer line and the origin-and-rhythm line at the right of the page.
void PlaceCreditObjects(ConversionState& state, unsigned& counter);

// An annotation above the staff, centred on x, without ABC's placement mark
// (^ _ < > @) in front.
void PlaceAnnotationObjects(ConversionState& state, const Text& text, std::uint16_t x, std::uint16_t baseline,
                            unsigned& counter);

// A text the music carries, at the x cursor of the current staff: an
// annotation as above, a mark under the staff centred the same way, a part
// label from the cursor on, a voice name at the staff's left. The finishing
// pass places it where it can be read.
void PlaceCarriedText(ConversionState& state, const Text& text, CarriedKind kind, unsigned& counter);

// Keeps a text for the start of the next staff (at most 16 wait).
void KeepForNextStaff(ScanState& scan, const Text& text, CarriedKind kind);

// Places the texts that waited for this staff, at the x cursor, and forgets them.
void PlaceWaitingTexts(ConversionState& state, unsigned& counter);

}  // namespace stavix
