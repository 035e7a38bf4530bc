// How far compacting goes.
#pragma once

namespace skarvel {

enum class Level {
  // Whitespace and comments no reader sees, and quotes no browser needs.
  kDefault,
  // Also what the HTML standard lets a page leave out where a browser builds
  // the same document without it: end tags it implies (</p>, </li>, </td>,
  // </tr>, </body>...), the quotes and empty values of attributes, and the
  // "/" of a void element's tag. Pages in XML syntax get none of that.
  kBest,
};

}  // namespace skarvel
