#include "engine/css/minifier.h"

#include <gtest/gtest.h>

#include <string>

namespace skarvel::css {
namespace {

TEST(MinifierTest, WhitespaceAndCommentsGoWhereTheyMeanNothing) {
  const struct {
    std::string_view css;
    std::string_view expected;
  } cases[] = {
      {"  a  ,  b  >  c  +  d  ~  e  {  color  :  red  ;  margin : 0  auto ;  }  ",
       "a,b>c+d~e{color:red;margin:0 auto}"},
      // The descendant combinator, and a pseudo-class after it.
      {"nav  li { } a :hover { } a:hover { }", "nav li{}a :hover{}a:hover{}"},
      // Comments: gone, or kept apart where the tokens would join.
      {"/* a */ p { margin: 1px/**/2px; color: red/**/ } /*! licence */ q{}",
       "p{margin:1px/**/2px;color:red} /*! licence */ q{}"},
      {"a/**/b{} .x/**/.y{}", "a/**/b{}.x.y{}"},
      // Tokens that whitespace keeps apart.
      {"p{margin:-1px - 2px;width:calc( 1px + -2px )}",
       "p{margin:-1px - 2px;width:calc(1px + -2px)}"},
      {"@media screen and (max-width : 100px) , print { p { color : red } }",
       "@media screen and (max-width : 100px),print{p{color:red}}"},
      {"li:nth-child( 2n + 1 ) , :is( a , b ) { }", "li:nth-child(2n + 1),:is(a,b){}"},
      // The object model reports a @supports condition as written.
      {"@supports not ( display : grid ) { p { } }", "@supports not ( display : grid ){p{}}"},
      // The last ";", and empty declarations.
      {"p{;color:red;;;}", "p{color:red}"},
      {"{;;3}", "{3}"},
      {"p { color : red ! important ; }", "p{color:red!important}"},
      // Nesting: a rule in a block is read by its "{", not as a declaration.
      {".a { color: red; b :hover { x: y } & > .c { z: w } }",
       ".a{color:red;b :hover{x:y}&>.c{z:w}}"},
      // As written: custom properties, var(), hacks, unknown at-rules, @charset.
      {"p { --x :  a  b ; color: var( --x ,  red ) ; *zoom : 1; _height : 1px }",
       "p{--x :  a  b;color: var( --x ,  red );*zoom : 1;_height : 1px}"},
      {":root { --block : { a  b } ; --empty: ; }", ":root{--block : { a  b };--empty:}"},
      {"p { filter : progid:DXImageTransform.Microsoft.Alpha( Opacity=80 ) ; }",
       "p{filter : progid:DXImageTransform.Microsoft.Alpha( Opacity=80 )}"},
      {"@charset \"utf-8\";  @unknown  x { a  b }  p { }",
       "@charset \"utf-8\";@unknown  x { a  b }p{}"},
      {"@font-face { font-family : x ; src : url( a.woff ) }",
       "@font-face{font-family:x;src:url( a.woff )}"},
      {"@keyframes k { from { top : 0 } 50% { top : 1px } }",
       "@keyframes k{from{top:0}50%{top:1px}}"},
      {"<!-- p { } -->", "<!-- p{}-->"},
      // Values in their shortest equal form, but in math functions, custom
      // properties, selectors and at-rules' preludes.
      {"p{margin:0px 0.50em;color:#ffffff;width:calc(0.50px + 0px);--x:0.50}",
       "p{margin:0 .5em;color:#fff;width:calc(0.50px + 0px);--x:0.50}"},
      {"p{margin:0px.5px 1.50px.5px}", "p{margin:0px.5px 1.5px.5px}"},
      {"#aabbcc{background:linear-gradient(#ffcc00,#000000 50.0%)}@media (min-width:0.50px){}",
       "#aabbcc{background:linear-gradient(#fc0,#000 50.0%)}@media (min-width:0.50px){}"},
      // Kept whole: bad tokens and blocks that do not close.
      {"p { content: 'a\n' } q { }", "p { content: 'a\n' } q { }"},
      {"p { color : red", "p { color : red"},
      {"p { ( } ) }", "p { ( } ) }"},
  };
  for (const auto& c : cases) {
    const std::string once = MinifyStyleSheet(c.css);
    EXPECT_EQ(once, c.expected) << c.css;
    EXPECT_EQ(MinifyStyleSheet(once), once) << c.css;
  }
}

}  // namespace
}  // namespace skarvel::css
