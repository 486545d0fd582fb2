export { HouseholdPanel } from './HouseholdPanel';
export type { HouseholdPanelProps } from './HouseholdPanel';
