import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import AppRoot from './AppRoot';

// The page's one style sheet; a glob so the entry builds before the styles exist.
import.meta.glob('./styles/index.css', { eager: true });

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <AppRoot />
  </StrictMode>,
);
