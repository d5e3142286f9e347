import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import AppRoot from './AppRoot';
import { prefetchInitialFile, startMarkdownRenderer } from './documents';
import { warmDocumentFonts } from './view';

// The page's one style sheet; a glob so the entry builds before the styles exist.
import.meta.glob('./styles/index.css', { eager: true });

// The workers load and the first file is read while the page starts.
startMarkdownRenderer();
prefetchInitialFile();

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <AppRoot />
  </StrictMode>,
);
// After the page's first task, while the first document is processed.
setTimeout(() => warmDocumentFonts(), 0);
