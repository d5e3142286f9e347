import { create } from 'zustand';
import { tabName } from '../store';
import { failureMessage } from './failureMessage';

/** The last document that could not be opened, as the window's notice tells it. */
interface OpenFailure {
  message: string | null;
  dismiss(): void;
}

export const useOpenFailure = create<OpenFailure>()((set) => ({
  message: null,
  dismiss: () => set({ message: null }),
}));

/**
 * Tells the user that `path` could not be opened, with the native side's text: a drop or a
 * click that opens nothing must not pass unseen.
 */
export function reportOpenFailure(path: string, error: unknown): void {
  useOpenFailure.setState({ message: `Could not open ${tabName(path)}: ${failureMessage(error)}` });
}
