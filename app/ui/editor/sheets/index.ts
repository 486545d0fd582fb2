// The member sheet and the relation sheet of the genogram editor.
export { AddRelativeForm } from './AddRelativeForm';
export { ApproxDateInput } from './ApproxDateInput';
export { LinkExistingForm } from './LinkExistingForm';
export { MemberSheet } from './MemberSheet';
export { RelationSheet } from './RelationSheet';
export { SheetSection } from './SheetSection';
export type {
  ChampDateCouple,
  GroupeMetadonnees,
  LienFiche,
  MemberSheetProps,
  MetadonneesFiche,
  NatureLienDirect,
  NoeudFiche,
  PersonneFiche,
  RelationSheetProps,
} from './types';
