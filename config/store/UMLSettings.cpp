/*
 * Builds the table that ties each stored setting of section "UML" to its key, a member pointer, a
 * default and its flags. The defaults come from a freshly built TUMLSettings, so changing an
 * initializer in the struct changes the row's default as well. ShowAlways and UMLFont get no row
 * here, so this table neither reads nor writes them.
 */
#include "config/store/UMLSettings.h"

#include "config/store/SettingsCatalogue.h"

// The key is the name in the store and can differ from the member: "Visibility" goes with
// DiVisibilityFilter, "PrivateAttribut" with PrivateAttributEditable. Changing a key leaves values
// stored under the old one unread.
QList<TSettingDescriptor> UMLSettingRows() {
  using F = TSettingsFields;
  using SettingRow::B;
  using SettingRow::I;
  // Flags combined with |; the rows from ObjectColor to ObjectUnderline carry neither.
  constexpr unsigned W = sfWritten, SW = sfWorkspace;
  const TUMLSettings d;
  // The four rows with W | SW are the ones SaveWindow writes by section and key. Its lookup
  // compares exactly and writes nothing for a key it does not find, so a renamed key must change
  // there too.
  return {
      I("UML", "ValidClassColor", &F::ValidClassColor, d.ValidClassColor, W),
      I("UML", "InvalidClassColor", &F::InvalidClassColor, d.InvalidClassColor, W),
      I("UML", "ClassHead", &F::ClassHead, d.ClassHead, W),
      I("UML", "ShadowWidth", &F::ShadowWidth, d.ShadowWidth, W),
      I("UML", "ShadowIntensity", &F::ShadowIntensity, d.ShadowIntensity, W),
      I("UML", "ObjectColor", &F::ObjectColor, d.ObjectColor, 0),
      I("UML", "ObjectHead", &F::ObjectHead, d.ObjectHead, 0),
      I("UML", "ObjectFooter", &F::ObjectFooter, d.ObjectFooter, 0),
      I("UML", "ObjectCaption", &F::ObjectCaption, d.ObjectCaption, 0),
      B("UML", "ObjectUnderline", &F::ObjectUnderline, d.ObjectUnderline, 0),
      I("UML", "CommentColor", &F::CommentColor, d.CommentColor, W),
      I("UML", "Visibility", &F::DiVisibilityFilter, d.DiVisibilityFilter, W | SW),
      I("UML", "SortOrder", &F::DiSortOrder, d.DiSortOrder, W | SW),
      I("UML", "ShowParameter", &F::DiShowParameter, d.DiShowParameter, W | SW),
      I("UML", "ShowIcons", &F::DiShowIcons, d.DiShowIcons, W | SW),
      B("UML", "PrivateAttribut", &F::PrivateAttributEditable, d.PrivateAttributEditable, W),
      B("UML", "ShowEmptyRects", &F::ShowEmptyRects, d.ShowEmptyRects, W),
      B("UML", "ConstructorWithVisibility", &F::ConstructorWithVisibility, d.ConstructorWithVisibility, W),
      B("UML", "ShowPublicOnly", &F::ShowPublicOnly, d.ShowPublicOnly, W),
      B("UML", "DefaultModifiers", &F::DefaultModifiers, d.DefaultModifiers, W),
      B("UML", "ShowObjectsWithMethods", &F::ShowObjectsWithMethods, d.ShowObjectsWithMethods, W),
      B("UML", "AttributesAParametersP", &F::AttributesAParametersP, d.AttributesAParametersP, W),
      B("UML", "UseVoid", &F::UseVoid, d.UseVoid, W),
      B("UML", "IntegerInsteadofInt", &F::IntegerInsteadofInt, d.IntegerInsteadofInt, W),
      B("UML", "ObjectswithoutVisibility", &F::ObjectsWithoutVisibility, d.ObjectsWithoutVisibility, W),
      B("UML", "RelationshipAttributesBold", &F::RelationshipAttributesBold, d.RelationshipAttributesBold, W),
      B("UML", "StartWithDatatype", &F::StartWithDatatype, d.StartWithDatatype, W),
      B("UML", "SetterWithoutThis", &F::SetterWithoutThis, d.SetterWithoutThis, W),
      B("UML", "ShowClassparameterSeparately", &F::ShowClassparameterSeparately, d.ShowClassparameterSeparately, W),
      B("UML", "RoleHidesAttribute", &F::RoleHidesAttribute, d.RoleHidesAttribute, W),
  };
}
