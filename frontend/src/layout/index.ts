export { default as TabBar } from './TabBar';
export { default as Toolbar } from './Toolbar';
export { default as Sidebar } from './Sidebar';
export { default as WelcomeScreen } from './WelcomeScreen';
export { default as OpenFailureNotice } from './OpenFailureNotice';
