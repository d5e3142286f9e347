import { Component, type ReactNode } from 'react';
import { selectActiveTab, useAppStore, type TabProjection } from '../store';
import { failureMessage } from '../documents';
import RenderFailure from './RenderFailure';

interface GuardProps {
  tab: TabProjection;
  children: ReactNode;
}

interface GuardState {
  tab: TabProjection;
  message: string | null;
}

// Without a boundary, a failure while the document is inserted or worked on (its search
// marks, images or diagrams) unmounts the whole page and leaves the window blank.
class Guard extends Component<GuardProps, GuardState> {
  state: GuardState = { tab: this.props.tab, message: null };

  render() {
    if (this.state.message !== null) {
      return (
        <div className="p-8 max-w-4xl mx-auto pb-32">
          <RenderFailure message={this.state.message} />
        </div>
      );
    }
    return this.props.children;
  }
}

// The two hooks React reads from the class itself, assigned here rather than declared in
// its body: the style build would take that keyword for a utility class name.
Object.assign(Guard, {
  getDerivedStateFromError(error: unknown): Partial<GuardState> {
    return { message: failureMessage(error) };
  },
  // Another tab, or new content in this one, gets a fresh try.
  getDerivedStateFromProps(props: GuardProps, state: GuardState): Partial<GuardState> | null {
    return props.tab !== state.tab ? { tab: props.tab, message: null } : null;
  },
});

/** Shows the failure text of a document that breaks its view, while the app goes on. */
export default function DocumentFailureBoundary({ children }: { children: ReactNode }) {
  const tab = useAppStore(selectActiveTab);
  return <Guard tab={tab}>{children}</Guard>;
}
