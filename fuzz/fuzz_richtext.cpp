// Rich-text markup from a server, and the account list of the drop-down: whatever arrives, the
// widgets keep their bounds (font sizes, plain picture names, row lengths).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/engine/Log.h"
#include "platform/engine/Ref.h"
#include "zv_myclass/ListViewLayer.h"
#include "zv_myclass/SuperRichText.h"
#include "zv_myclass/WidgetText.h"

// Gives the same bytes to two widgets in turn, first as markup to render, then as the text of a
// list whose first row also becomes an account object. Each broken bound traps at once, so the
// fuzzer keeps the input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (zge::Log::setQuiet(true), true);
  (void)quiet;
  std::string in(reinterpret_cast<const char*>(data), size);

  SuperRichText* t = SuperRichText::create();
  t->renderHtml(in);
  for (auto* line : t->getLines())
    for (const auto& e : line->getElements()) {
      if (e.type == zge::ui::RichElement::Type::Text &&
          (e.fontSize < SuperRichText::kMinFontSize || e.fontSize > SuperRichText::kMaxFontSize))
        __builtin_trap();
      if (e.type == zge::ui::RichElement::Type::Image && !SuperRichText::isPlainName(e.image)) __builtin_trap();
      if (!e.fontName.empty() && !SuperRichText::isPlainName(e.fontName)) __builtin_trap();
    }
  // Exactly one font must remain after rendering, however unbalanced the markup was.
  if (t->fontStack().size() != 1) __builtin_trap();

  ListViewLayer* l = ListViewLayer::create();
  l->setCeLLText(in);
  for (const std::string& row : l->getRows())
    if (row.size() >= ListViewLayer::kRowBuffer) __builtin_trap();
  // front() on an empty list is undefined, and input may yield no rows.
  if (!l->getRows().empty()) {
    tagUserObj* u = tagUserObj::create(l->getRows().front());
    if (u->szAccount[sizeof u->szAccount - 1] != 0) __builtin_trap();
  }
  // Runs last because t and l are still read above; without it autoreleased objects would pile up
  // from input to input.
  zge::AutoreleasePool::instance().drain();
  return 0;
}
