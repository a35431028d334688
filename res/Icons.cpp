// The icons come in through the resource objects that qt_add_resources
// links into this library; this file only gives the library a source.
namespace velmor_res
{
int iconsLinked = 1;
}
