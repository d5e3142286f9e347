export { default as AboutDialog } from './AboutDialog';
export { default as SetDefaultPrompt } from './SetDefaultPrompt';
