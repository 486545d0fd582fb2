export { AnalysisPanel } from './AnalysisPanel';
export type { AnalysisPanelProps } from './AnalysisPanel';
export { ProjectionCanevas, type ProjectionAnalyse } from './projection';
